// Temporary files killed saves left behind: only plain files of the program's
// own temporary naming are removed, once nothing has written to them for a
// while, sooner when no process of the machine holds their tag's id.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iterator>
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

// A save killed on the way leaves its file; one whose process id no process
// here holds goes after a minute without a write. Any other goes after the
// ten minutes: a live process of any name (a kv7 started under another
// name, or a save of another machine whose id is taken here by chance), a
// zombie, this process and an untagged name. A link never goes, nor what it
// points to.
TEST(StaleTemps, AFileOfAProcessThatIsGoneGoesAfterAMinuteAnyOtherAfterTen) {
  using kvtest::stand_in_process;
  kvtest::temp_dir dir;
  stand_in_process other_kv7(stand_in_process::running, dir.path(), kvtest::own_program_name());
  stand_in_process other_program(stand_in_process::running);
  stand_in_process ended(stand_in_process::ended);
  stand_in_process zombie(stand_in_process::zombie);
  for (const stand_in_process* p : {&other_kv7, &other_program, &ended, &zombie}) ASSERT_GT(p->pid(), 0);
  // Unwritten for: under a minute, over a minute, over ten minutes; the ages
  // keep far from the limits, however slow the sweep.
  const std::chrono::seconds ages[] = {0s, 20s, 5min, 1h};
  struct row {
    const char* what;
    std::string tag;  // "" for an untagged name
    bool removed[std::size(ages)];
  } const rows[] = {
      {"this process", std::to_string(GetCurrentProcessId()), {false, false, false, true}},
      {"another kv7", std::to_string(other_kv7.pid()), {false, false, false, true}},
      {"a live process of another name", std::to_string(other_program.pid()), {false, false, false, true}},
      {"a zombie", std::to_string(zombie.pid()), {false, false, false, true}},
      {"an untagged name", "", {false, false, false, true}},
      {"a process that has ended", std::to_string(ended.pid()), {false, false, true, true}},
      {"an id beyond the system's", "4294967295", {false, false, true, true}},
  };
  auto name = [&](const row& r, std::size_t age) {
    const std::string target = "r" + std::to_string(&r - rows) + "-age" + std::to_string(age) + ".psd";
    return target + (r.tag.empty() ? "" : "." + r.tag + "-1") + ".kvtmp";
  };
  int expected = 0;
  for (const row& r : rows) {
    for (std::size_t a = 0; a < std::size(ages); a++) {
      kvtest::write_file(dir.file(name(r, a)), "partial save");
      fs::last_write_time(dir.file(name(r, a)), fs::file_time_type::clock::now() - ages[a]);
      expected += r.removed[a];
    }
  }
  plant(dir.file("target.psd"));
  const std::string link = "link.psd." + std::to_string(ended.pid()) + "-1.kvtmp";
  fs::create_symlink(dir.file("target.psd"), dir.file(link));

  EXPECT_EQ(remove_stale_temps(dir.path()), expected);
  for (const row& r : rows)
    for (std::size_t a = 0; a < std::size(ages); a++)
      EXPECT_EQ(fs::exists(dir.file(name(r, a))), !r.removed[a])
          << r.what << ", unwritten for " << ages[a].count() << " s";
  EXPECT_TRUE(fs::exists(fs::symlink_status(dir.file(link))));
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
