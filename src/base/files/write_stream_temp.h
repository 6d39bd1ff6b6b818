// Saving a document over its file without ever losing the file.
//
// The writer writes into a temporary name of the target's own,
// "<target>.<tag>.kvtmp" (unique_temp_file_name, file_names.h; also when there
// is no earlier file), so two saves of one file at once do not meet; commit
// syncs it, keeps the previous file as a backup when asked, and
// renames the new one over the target; without backups, a save that replaced
// a file deletes what the backup name held. The target name never goes missing: the
// backup is a second name of the old file (a hard link, or a copy where links
// cannot be made) given before the rename. Any failure leaves the target as it
// was, removes the temporary file and makes commit return false; so does
// dropping the object without a commit.
#pragma once

#include <memory>
#include <string>

namespace paint {

class c_atomic_file;
class c_write_stream;

class c_write_stream_temp {
public:
  // Creates the temporary file; EFCreateError when it cannot be made. An
  // empty backup folder keeps the backup beside the target. Stale temporary
  // files of other saves beside the target and in the backup folder are
  // removed first (stale_temps.h).
  c_write_stream_temp(const std::string& target, bool keep_backup, const std::string& backup_folder);
  c_write_stream_temp(const c_write_stream_temp&) = delete;
  c_write_stream_temp& operator=(const c_write_stream_temp&) = delete;
  virtual ~c_write_stream_temp();

  // What the writer writes into; null after commit.
  c_write_stream* stream() const;
  // True when the new file took the target's place (and the backup, when
  // kept, holds the previous file; when not kept, a backup left by an older
  // save of a file that was there is deleted).
  bool commit();

  // "<target>.bak", in the backup folder when one is set.
  std::string backup_path() const;

  const std::string target_path;
  const std::string temp_path;
  const std::string backup_folder;
  const bool keep_backup;

private:
  void make_backup() const;

  std::unique_ptr<c_atomic_file> file_;
};

}  // namespace paint
