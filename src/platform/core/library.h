// Run-time libraries: LoadLibrary and friends over dlopen.
//
// Shared objects are opened by their (normalised) path with every symbol
// resolved at once and kept local to the library. A few names are modules that
// the platform layer emulates itself, such as the tablet interface
// "Wintab32.dll": LoadLibrary returns a handle to the built-in module (the name
// is compared case-insensitively), and GetProcAddress binds its functions by
// ordinal (MAKEINTRESOURCE(n)). Ordinals mean nothing for shared objects; names
// mean nothing for built-in modules.
#pragma once

#include <cstdint>

#include "platform/core/win_types.h"

// The file name extension of the program's plug-in libraries.
inline constexpr const char kLibExt[] = ".so";

// A function found in a library; cast it to its real type before calling.
using FARPROC = void (*)();

// An ordinal in place of a function name (a value below 0x10000).
inline const char* MAKEINTRESOURCE(int ordinal) {
  return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(static_cast<WORD>(ordinal)));
}
inline bool IS_INTRESOURCE(const char* name) {
  return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0;
}

// Opens a library, or returns the built-in module of that name; null on
// failure, with the loader's reason written to the debug sink.
HMODULE LoadLibrary(const char* path);
// Same as LoadLibrary; the file handle and flags must be 0.
HMODULE LoadLibraryEx(const char* path, HANDLE file, DWORD flags);
// The address of a function by name (shared objects) or by ordinal (built-in
// modules); null when there is none.
FARPROC GetProcAddress(HMODULE module, const char* name);
// Releases a library; a null handle (FALSE) or a built-in module (TRUE) is
// harmless.
BOOL FreeLibrary(HMODULE module);

// The process error mode: kept and returned, it changes nothing on Linux.
constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;
// Sets the mode, returning the previous one.
UINT SetErrorMode(UINT mode);

namespace paint {

// A module that the platform layer provides itself.
struct builtin_module {
  const char* name;
  // The function with that ordinal, or null.
  FARPROC (*proc_by_ordinal)(unsigned ordinal);
};

}  // namespace paint
