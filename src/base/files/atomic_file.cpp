#include "base/files/atomic_file.h"

#include "base/files/file_names.h"
#include "base/files/stream.h"
#include "platform/core/errors.h"
#include "platform/core/files.h"
#include "platform/core/streams.h"

namespace paint {

namespace {

// The folder part of a path ("." for a bare name).
std::string folder_of(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

}  // namespace

c_atomic_file::c_atomic_file(std::string target, std::string temp_path)
    : target_(std::move(target)),
      temp_path_(temp_path.empty() ? unique_temp_file_name(target_) : std::move(temp_path)) {
  file_ = new TFileStream(temp_path_, fmCreate);
  stream_ = std::make_unique<c_write_stream>(file_);
}

c_atomic_file::~c_atomic_file() {
  if (!committed_) discard();
}

void c_atomic_file::discard() noexcept {
  if (stream_) {
    file_->Close();  // the buffered rest is dropped: the file goes anyway
    try {
      stream_.reset();
    } catch (...) {
      // Flushing into the closed file fails; nothing of it is kept.
    }
  }
  DeleteFile(temp_path_);
}

void c_atomic_file::commit(const std::function<void()>& before_replace) {
  if (committed_ || !stream_) throw_error();
  try {
    stream_->flush();
    if (!file_->Sync() || !file_->Close()) throw_error();
    stream_.reset();
    if (before_replace) before_replace();
    if (!replace_file(temp_path_, target_)) throw_error();
  } catch (...) {
    discard();
    throw;
  }
  committed_ = true;
  // The new name is in place; a folder that cannot be synced is no reason to
  // report the save as failed.
  sync_folder(folder_of(target_));
}

}  // namespace paint
