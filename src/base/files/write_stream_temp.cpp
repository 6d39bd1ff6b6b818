#include "base/files/write_stream_temp.h"

#include "base/files/atomic_file.h"
#include "base/debug_log.h"
#include "base/files/file_names.h"
#include "base/files/stale_temps.h"
#include "platform/core/errors.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"

namespace paint {

c_write_stream_temp::c_write_stream_temp(const std::string& target, bool keep_backup_, const std::string& folder)
    : target_path(target),
      temp_path(unique_temp_file_name(target)),
      backup_folder(folder),
      keep_backup(keep_backup_) {
  // What killed saves left beside the document (and beside its backups) goes
  // first: nothing else would ever remove it.
  remove_stale_temps(ExtractFileDir(target));
  if (keep_backup && !backup_folder.empty()) remove_stale_temps(backup_folder);
  file_ = std::make_unique<c_atomic_file>(target, temp_path);
}

c_write_stream_temp::~c_write_stream_temp() = default;

c_write_stream* c_write_stream_temp::stream() const { return file_ ? &file_->stream() : nullptr; }

std::string c_write_stream_temp::backup_path() const {
  std::string name = backup_file_name(target_path);
  if (backup_folder.empty()) return name;
  std::string folder = backup_folder;
  if (folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder + ExtractFileName(name);
}

void c_write_stream_temp::make_backup() const {
  if (!keep_backup || !FileExists(target_path)) return;
  // The old file gets its backup name under a staging name first, so an
  // earlier backup survives until the new one is complete.
  const std::string backup = backup_path();
  const std::string staging = unique_temp_file_name(backup);
  DeleteFile(staging);  // left by a killed process of the same id, if anything
  if (!link_file(target_path, staging) && !copy_file(target_path, staging)) throw_error();
  if (!replace_file(staging, backup)) {
    DeleteFile(staging);
    throw_error();
  }
  if (!backup_folder.empty()) sync_folder(ExtractFileDir(backup));
}

bool c_write_stream_temp::commit() {
  if (!file_) return false;
  const bool replaces = FileExists(target_path);
  try {
    file_->commit([this] { make_backup(); });
  } catch (const std::exception& e) {
    dputs(std::string("save not committed: ") + target_path + ": " + e.what());
    file_.reset();
    return false;
  }
  file_.reset();
  // Without backups the backup name keeps nothing of a file that was
  // replaced: an older backup there goes too, once the new file is in place
  // (a failed save leaves it). Whether it could be deleted does not matter.
  if (replaces && !keep_backup) DeleteFile(backup_path());
  return true;
}

}  // namespace paint
