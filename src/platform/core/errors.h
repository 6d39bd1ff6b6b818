// Exceptions of the platform layer and of the program.
//
// Platform errors carry a Message like the class library they stand in for
// (conversion, file and list errors). The program's own internal failures carry a
// short text: "error" for misuse, inconsistency or corrupt data, "nop" for an
// operation a class does not offer; raster allocation failure is kv_bad_alloc.
#pragma once

#include <new>
#include <stdexcept>
#include <string>

// Base of the platform's errors; what() is the message.
class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

class EConvertError : public Exception { using Exception::Exception; };
class EListError : public Exception { using Exception::Exception; };
class EStreamError : public Exception { using Exception::Exception; };
class EFOpenError : public EStreamError { using EStreamError::EStreamError; };
class EFCreateError : public EStreamError { using EStreamError::EStreamError; };
class EReadError : public EStreamError { using EStreamError::EStreamError; };
class EWriteError : public EStreamError { using EStreamError::EStreamError; };

namespace paint {

// An internal failure with its short text ("error", "nop").
class kv_error : public std::runtime_error {
public:
  explicit kv_error(const char* text = "error") : std::runtime_error(text) {}
};

// Raster memory could not be allocated.
class kv_bad_alloc : public std::bad_alloc {
public:
  const char* what() const noexcept override { return "kv_bad_alloc"; }
};

[[noreturn]] inline void throw_error(const char* text = "error") { throw kv_error(text); }

}  // namespace paint
