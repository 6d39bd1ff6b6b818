// Saving over a document: the new file replaces the target only when it is
// whole and on the disk, the previous file is kept as the backup when asked,
// and a failure at any step leaves the target (and an earlier backup) as it
// was with no temporary file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "base/files/stale_temps.h"
#include "base/files/stream.h"
#include "base/files/write_stream_temp.h"
#include "platform/core/errors.h"
#include "platform/core/paths.h"
#include "platform/core/test_hooks.h"

using namespace paint;
namespace fs = std::filesystem;

namespace {

// Enough bytes that the stream writes to the file several times.
const std::string big(100000, 'n');

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The names in the folder (and below) that are temporary names of the
// program's own.
std::vector<std::string> temp_files(const kvtest::temp_dir& dir) {
  std::vector<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
    if (is_temp_file_name(entry.path().filename().string())) out.push_back(entry.path().string());
  return out;
}

// (Whole files are compared with EXPECT_TRUE: a failure would print them.)

// Writes the text and commits; false when the commit or the writing failed.
bool save(const std::string& target, const std::string& text, bool backup, const std::string& backup_folder = "") {
  try {
    c_write_stream_temp file(target, backup, backup_folder);
    EXPECT_EQ(ExtractFilePath(file.temp_path), ExtractFilePath(target));
    EXPECT_EQ(temp_file_target(ExtractFileName(file.temp_path)), ExtractFileName(target)) << file.temp_path;
    // In small pieces, as the writers write, so the stream writes to the file
    // several times.
    for (size_t at = 0; at < text.size(); at += 1000)
      file.stream()->write(text.data() + at, int(std::min<size_t>(1000, text.size() - at)));
    return file.commit();
  } catch (const std::exception&) {
    return false;
  }
}

TEST(WriteStreamTemp, SavesKeepTheBackupAsAsked) {
  struct Case {
    const char* what;
    bool earlier;         // a file at the target before the save
    bool backup;          // create_bak_file
    bool backup_folder;   // the backup goes to a folder of its own
    bool link_fails;      // no hard links there: the backup is a copy
  } cases[] = {
      {"new file, backups on", false, true, false, false},
      {"new file, backups off", false, false, false, false},
      {"over a file, backup beside", true, true, false, false},
      {"over a file, backup in a folder", true, true, true, false},
      {"over a file, backup copied", true, true, false, true},
      {"over a file, backups off", true, false, false, false},
      {"over a file, backups off, a backup folder set", true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scoped_test_hooks hooks;
    kvtest::temp_dir dir;
    const std::string target = dir.file("doc.psd");
    const std::string folder = dir.file("backups");
    fs::create_directories(folder);
    if (c.earlier) kvtest::write_file(target, "old");
    // An earlier backup is replaced by the file this save replaces, or,
    // with backups off, deleted when the save replaced a file.
    kvtest::write_file(dir.file("doc.psd.bak"), "older");
    kvtest::write_file(folder + "/doc.psd.bak", "older");
    test_hooks().fail_file_step = [&](file_step step, std::string_view) { return c.link_fails && step == file_step::link; };

    ASSERT_TRUE(save(target, big, c.backup, c.backup_folder ? folder : ""));
    EXPECT_TRUE(kvtest::read_file(target) == big);
    const std::string kept = !c.earlier ? "older" : c.backup ? "old" : "(deleted)";
    auto backup_at = [](const std::string& path) { return fs::exists(path) ? kvtest::read_file(path) : "(deleted)"; };
    EXPECT_EQ(backup_at(dir.file("doc.psd.bak")), c.backup_folder ? "older" : kept);
    EXPECT_EQ(backup_at(folder + "/doc.psd.bak"), c.backup_folder ? kept : "older");
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
      EXPECT_FALSE(ends_with(entry.path().string(), ".kvtmp")) << entry.path();
  }
}

TEST(WriteStreamTemp, AFailureAtAnyStepLeavesTheTargetAndTheBackupAsTheyWere) {
  struct Case {
    const char* what;
    file_step step;
    const char* temp_of;    // the step works on a temporary file of this target
    int nth;                // fail the nth such step (1-based)
    bool also_copy;         // the copy fails too (no way to make the backup)
  } cases[] = {
      {"a write part way", file_step::write, "doc.psd", 2, false},
      {"the first write", file_step::write, "doc.psd", 1, false},
      {"the sync", file_step::sync, "doc.psd", 1, false},
      {"the backup link and copy", file_step::link, "doc.psd.bak", 1, true},
      {"the backup's rename", file_step::rename, "doc.psd.bak", 1, false},
      {"the final rename", file_step::rename, "doc.psd", 1, false},
  };
  for (const Case& c : cases) {
    for (const bool backup : {true, false}) {
      if (!backup && (c.step == file_step::link || std::string_view(c.temp_of) == "doc.psd.bak")) continue;
      SCOPED_TRACE(std::string(c.what) + (backup ? ", backups on" : ", backups off"));
      scoped_test_hooks hooks;
      kvtest::temp_dir dir;
      const std::string target = dir.file("doc.psd");
      const std::string old(70000, 'o');
      kvtest::write_file(target, old);
      kvtest::write_file(target + ".bak", "older");
      int seen = 0;
      test_hooks().fail_file_step = [&](file_step step, std::string_view path) {
        if (c.also_copy && step == file_step::copy) return true;
        return step == c.step && temp_file_target(ExtractFileName(path)) == c.temp_of && ++seen == c.nth;
      };

      EXPECT_FALSE(save(target, big, backup));
      EXPECT_EQ(seen, c.nth) << "the step was reached";
      EXPECT_TRUE(kvtest::read_file(target) == old) << "the target is as it was";
      // Only the final rename comes after the backup was made: the backup then
      // holds the file that is still the target.
      const bool backup_made = backup && c.step == file_step::rename && std::string_view(c.temp_of) == "doc.psd";
      EXPECT_TRUE(kvtest::read_file(target + ".bak") == (backup_made ? old : "older"));
      EXPECT_EQ(temp_files(dir), std::vector<std::string>{});
    }
  }
}

TEST(WriteStreamTemp, DroppedWithoutACommitOrCommittedTwice) {
  kvtest::temp_dir dir;
  const std::string target = dir.file("doc.kvi");
  kvtest::write_file(target, "old");
  {
    c_write_stream_temp file(target, true, "");
    file.stream()->write(big.data(), int(big.size()));
  }
  EXPECT_EQ(kvtest::read_file(target), "old");
  EXPECT_EQ(temp_files(dir), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(target + ".bak"));

  c_write_stream_temp file(target, false, "");
  EXPECT_TRUE(file.commit());
  EXPECT_EQ(file.stream(), nullptr);
  EXPECT_FALSE(file.commit());
  EXPECT_EQ(kvtest::read_file(target), "");
}

TEST(WriteStreamTemp, AMissingBackupFolderFailsTheSave) {
  kvtest::temp_dir dir;
  const std::string target = dir.file("doc.apd");
  kvtest::write_file(target, "old");
  EXPECT_FALSE(save(target, "new", true, dir.file("no such folder")));
  EXPECT_EQ(kvtest::read_file(target), "old");
  EXPECT_EQ(temp_files(dir), std::vector<std::string>{});
}

}  // namespace
