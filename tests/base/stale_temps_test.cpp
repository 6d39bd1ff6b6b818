// Temporary files killed saves left behind: only plain files of the program's
// own temporary naming that nothing has written to for a while are removed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>

#include "../support/test_util.h"
#include "base/files/stale_temps.h"
#include "base/files/stream.h"
#include "base/files/write_stream_temp.h"

using namespace paint;
namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// A file written an hour ago (or now).
void plant(const std::string& path, bool old = true) {
  kvtest::write_file(path, "partial save");
  if (old) fs::last_write_time(path, fs::file_time_type::clock::now() - 1h);
}

TEST(StaleTemps, OnlyOldPlainFilesOfTheProgramsTemporaryNamingGo) {
  struct entry {
    const char* name;
    enum { file, fresh_file, folder, link } kind;
    bool removed;
  } const entries[] = {
      {"picture.psd.4711-3.kvtmp", entry::file, true},
      {"kv.cfg.12-1.kvtmp", entry::file, true},
      {"picture.psd.bak.4711-4.kvtmp", entry::file, true},
      {"noextension.4711-5.kvtmp", entry::file, true},  // tagged: ours whatever the target
      {"picture.psd.kvtmp", entry::file, true},         // as earlier versions named them
      {"kv.cfg.kvtmp", entry::file, true},
      {"picture.psd.bak.kvtmp", entry::file, true},
      {"photo.jpg.kvtmp", entry::file, true},
      {"saving.kvi.kvtmp", entry::fresh_file, false},  // a save still writing it
      {"noextension.kvtmp", entry::file, false},
      {".4711-3.kvtmp", entry::file, false},
      {"picture.psd.4711-.kvtmp", entry::file, true},  // no tag: "4711-" is the target's extension
      {"saving.psd.4711-9.kvtmp", entry::fresh_file, false},
      {".kvtmp", entry::file, false},
      {".psd.kvtmp", entry::file, false},
      {"dot..kvtmp", entry::file, false},
      {"upper.psd.KVTMP", entry::file, false},
      {"picture.psd.kvtmp.old", entry::file, false},
      {"picture.psd", entry::file, false},
      {"notes.kvtmpx", entry::file, false},
      {"folder.psd.kvtmp", entry::folder, false},
      {"link.psd.kvtmp", entry::link, false},
  };
  kvtest::temp_dir dir;
  plant(dir.file("target.psd"));  // what the link points to
  for (const entry& e : entries) {
    const std::string path = dir.file(e.name);
    if (e.kind == entry::folder) {
      fs::create_directory(path);
      fs::last_write_time(path, fs::file_time_type::clock::now() - 1h);
    } else if (e.kind == entry::link) {
      fs::create_symlink(dir.file("target.psd"), path);
    } else {
      plant(path, e.kind == entry::file);
    }
  }
  int expected = 0;
  for (const entry& e : entries) expected += e.removed;
  EXPECT_EQ(remove_stale_temps(dir.path()), expected);
  for (const entry& e : entries) EXPECT_EQ(fs::exists(fs::symlink_status(dir.file(e.name))), !e.removed) << e.name;
  EXPECT_TRUE(fs::exists(dir.file("target.psd")));

  // The age is the caller's: at zero even a file just written goes.
  EXPECT_EQ(remove_stale_temps(dir.path(), 0s), 2);
  EXPECT_FALSE(fs::exists(dir.file("saving.kvi.kvtmp")));
  EXPECT_FALSE(fs::exists(dir.file("saving.psd.4711-9.kvtmp")));
  // A folder that is not there removes nothing.
  EXPECT_EQ(remove_stale_temps(dir.file("missing")), 0);
}

// A temporary name names its target: the tagged form and the earlier one.
TEST(StaleTemps, ATemporaryNameNamesItsTarget) {
  const std::pair<const char*, const char*> rows[] = {
      {"a.psd.4711-3.kvtmp", "a.psd"}, {"a.psd.bak.1-2.kvtmp", "a.psd.bak"}, {"notes.1-2.kvtmp", "notes"},
      {"a.psd.kvtmp", "a.psd"},        {"notes.kvtmp", ""},                    {"a.psd", ""},
      {".1-2.kvtmp", ""},              {"a.psd.1-2.kvtmpx", ""},
  };
  for (const auto& [name, target] : rows) EXPECT_EQ(temp_file_target(name), target) << name;
}

// A document save clears what killed saves left beside its target and in its
// backup folder, and nothing of the folder's other files.
TEST(StaleTemps, ADocumentSaveClearsThemBesideItsTargetAndBackups) {
  kvtest::temp_dir dir;
  fs::create_directory(dir.file("docs"));
  fs::create_directory(dir.file("backups"));
  plant(dir.file("docs/other.kvi.kvtmp"));
  plant(dir.file("docs/picture.psd.kvtmp"));
  plant(dir.file("docs/picture.psd.77-1.kvtmp"));
  plant(dir.file("docs/running.psd.kvtmp"), false);
  plant(dir.file("docs/other.kvi"));
  plant(dir.file("backups/picture.psd.bak.kvtmp"));
  plant(dir.file("backups/picture.psd.bak"));
  {
    c_write_stream_temp file(dir.file("docs/picture.psd"), true, dir.file("backups"));
    file.stream()->write("new", 3);
    ASSERT_TRUE(file.commit());
  }
  EXPECT_EQ(kvtest::read_file(dir.file("docs/picture.psd")), "new");
  EXPECT_FALSE(fs::exists(dir.file("docs/other.kvi.kvtmp")));
  EXPECT_FALSE(fs::exists(dir.file("docs/picture.psd.kvtmp")));
  EXPECT_FALSE(fs::exists(dir.file("docs/picture.psd.77-1.kvtmp")));
  EXPECT_FALSE(fs::exists(dir.file("backups/picture.psd.bak.kvtmp")));
  EXPECT_TRUE(fs::exists(dir.file("docs/running.psd.kvtmp")));
  EXPECT_TRUE(fs::exists(dir.file("docs/other.kvi")));
  EXPECT_TRUE(fs::exists(dir.file("backups/picture.psd.bak")));
}

}  // namespace
