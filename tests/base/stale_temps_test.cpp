// Temporary files killed saves left behind: only plain files of the program's
// own temporary naming are removed, once their process is no running kv7 or
// nothing has written to them for a while.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "../support/stand_in_process.h"
#include "../support/test_util.h"
#include "base/files/stale_temps.h"
#include "base/files/stream.h"
#include "base/files/write_stream_temp.h"
#include "platform/core/sysinfo.h"

using namespace paint;
namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// A file written an hour ago (or now).
void plant(const std::string& path, bool old = true) {
  kvtest::write_file(path, "partial save");
  if (old) fs::last_write_time(path, fs::file_time_type::clock::now() - 1h);
}

// A temporary name of a save of this process.
std::string own_temp(const std::string& target, int write) {
  return target + "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(write) + ".kvtmp";
}

TEST(StaleTemps, OnlyOldPlainFilesOfTheProgramsTemporaryNamingGo) {
  struct entry {
    std::string name;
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
      {own_temp("saving.psd", 9), entry::fresh_file, false},  // a save of a running kv7
      {own_temp("killed.psd", 2), entry::file, true},         // its process runs, but nothing writes it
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
  EXPECT_FALSE(fs::exists(dir.file(own_temp("saving.psd", 9))));
  // A folder that is not there removes nothing.
  EXPECT_EQ(remove_stale_temps(dir.file("missing")), 0);
}

// A temporary name names its target and, tagged, the process that writes it.
TEST(StaleTemps, ATemporaryNameNamesItsTargetAndItsProcess) {
  struct row {
    const char* name;
    const char* target;
    std::uint32_t process;
  } const rows[] = {
      {"a.psd.4711-3.kvtmp", "a.psd", 4711},
      {"a.psd.bak.1-2.kvtmp", "a.psd.bak", 1},
      {"notes.1-2.kvtmp", "notes", 1},
      {"a.psd.4294967295-1.kvtmp", "a.psd", 4294967295u},
      {"a.psd.4294967296-1.kvtmp", "a.psd", 0},  // no process has that id
      {"a.psd.kvtmp", "a.psd", 0},
      {"a.psd.4711-.kvtmp", "a.psd.4711-", 0},
      {"notes.kvtmp", "", 0},
      {"a.psd", "", 0},
      {".1-2.kvtmp", "", 0},
      {"a.psd.1-2.kvtmpx", "", 0},
  };
  for (const row& r : rows) {
    EXPECT_EQ(temp_file_target(r.name), r.target) << r.name;
    EXPECT_EQ(temp_file_process(r.name), r.process) << r.name;
  }
}

// A save killed on the way leaves its file, which nothing will finish once
// its process is no running kv7: it goes at once, however fresh. A link never
// goes, nor what it points to.
TEST(StaleTemps, ATemporaryFileOfAProcessThatIsNoRunningKv7GoesAtOnce) {
  using kvtest::stand_in_process;
  kvtest::temp_dir dir;
  stand_in_process other_kv7(stand_in_process::running, dir.path(), kvtest::own_program_name());
  stand_in_process other_program(stand_in_process::running);
  stand_in_process ended(stand_in_process::ended);
  stand_in_process zombie(stand_in_process::zombie);
  for (const stand_in_process* p : {&other_kv7, &other_program, &ended, &zombie}) ASSERT_GT(p->pid(), 0);
  auto temp = [](const char* target, pid_t pid) {
    return std::string(target) + "." + std::to_string(pid) + "-1.kvtmp";
  };
  struct row {
    std::string name;
    bool removed;
  } const rows[] = {
      {temp("this.psd", pid_t(GetCurrentProcessId())), false},
      {temp("other kv7.psd", other_kv7.pid()), false},
      {temp("other program.psd", other_program.pid()), true},
      {temp("ended.psd", ended.pid()), true},
      {temp("zombie.psd", zombie.pid()), true},
  };
  for (const row& r : rows) plant(dir.file(r.name), false);
  plant(dir.file("target.psd"), false);
  fs::create_symlink(dir.file("target.psd"), dir.file(temp("link.psd", ended.pid())));
  EXPECT_EQ(remove_stale_temps(dir.path()), 3);
  for (const row& r : rows) EXPECT_EQ(fs::exists(dir.file(r.name)), !r.removed) << r.name;
  EXPECT_TRUE(fs::exists(fs::symlink_status(dir.file(temp("link.psd", ended.pid())))));
  EXPECT_TRUE(fs::exists(dir.file("target.psd")));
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
