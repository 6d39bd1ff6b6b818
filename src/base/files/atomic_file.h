// Writing a file so that it is either wholly replaced or left as it was.
//
// The data goes to a temporary name of the target's own (unique_temp_file_name,
// file_names.h: no other write of the target uses it at the same time);
// commit writes it through to the disk, closes it, renames it over
// the target and writes the folder through too. Any failure on the way (a
// short write, a failing flush, sync, close or rename) throws and removes the
// temporary file, and so does dropping the writer without a commit: the target
// never holds part of a file.
#pragma once

#include <functional>
#include <memory>
#include <string>

class TFileStream;

namespace paint {

class c_write_stream;

class c_atomic_file {
public:
  // Creates the temporary file, under temp_path when given, else under a
  // new unique temporary name; EFCreateError when it cannot be made.
  explicit c_atomic_file(std::string target, std::string temp_path = {});
  c_atomic_file(const c_atomic_file&) = delete;
  c_atomic_file& operator=(const c_atomic_file&) = delete;
  // Without a commit: closes and deletes the temporary file.
  ~c_atomic_file();

  c_write_stream& stream() { return *stream_; }
  const std::string& target() const { return target_; }
  const std::string& temp_path() const { return temp_path_; }

  // Puts the written file in place of the target; throws "error" (after
  // removing the temporary file) when any step fails. before_replace, when
  // given, runs once the data is on the disk and before the rename; an
  // exception from it fails the commit the same way.
  void commit(const std::function<void()>& before_replace = {});

private:
  void discard() noexcept;

  std::string target_;
  std::string temp_path_;
  TFileStream* file_ = nullptr;  // owned by stream_
  std::unique_ptr<c_write_stream> stream_;
  bool committed_ = false;
};

}  // namespace paint
