// Files written under a temporary name and put in place by one rename: the
// target holds the old file or the whole new one, never part of either.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "base/files/atomic_file.h"
#include "base/files/stale_temps.h"
#include "base/files/stream.h"
#include "platform/core/errors.h"
#include "platform/core/paths.h"

using namespace paint;

namespace {

// The names in the folder that are temporary names of the program's own.
std::vector<std::string> temp_files(const kvtest::temp_dir& dir) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (is_temp_file_name(entry.path().filename().string())) out.push_back(entry.path().filename().string());
  return out;
}

TEST(AtomicFile, CommitReplacesTheTargetAndLeavesNoTemporaryFile) {
  kvtest::temp_dir dir;
  std::string target = dir.file("doc.bin");
  kvtest::write_file(target, "old");
  {
    c_atomic_file file(target);
    EXPECT_EQ(temp_file_target(ExtractFileName(file.temp_path())), "doc.bin") << file.temp_path();
    EXPECT_EQ(ExtractFilePath(file.temp_path()), ExtractFilePath(target));
    file.stream().write_string("new");
    EXPECT_EQ(kvtest::read_file(target), "old");  // nothing in place before the commit
    EXPECT_EQ(temp_files(dir).size(), 1u);
    file.commit();
  }
  EXPECT_EQ(kvtest::read_file(target), std::string("\3\0\0\0new", 7));
  EXPECT_EQ(temp_files(dir), std::vector<std::string>{});
}

// Two writes of one file at once each have their own temporary file: both
// commit, and the target holds the one committed last.
TEST(AtomicFile, TwoWritesOfOneFileAtOnceBothCommit) {
  kvtest::temp_dir dir;
  const std::string target = dir.file("kv.cfg");
  c_atomic_file first(target), second(target);
  EXPECT_NE(first.temp_path(), second.temp_path());
  first.stream().write_string("first");
  second.stream().write_string("second");
  EXPECT_NO_THROW(first.commit());
  EXPECT_NO_THROW(second.commit());
  EXPECT_EQ(kvtest::read_file(target), std::string("\6\0\0\0second", 10));
  EXPECT_EQ(temp_files(dir), std::vector<std::string>{});
}

TEST(AtomicFile, WithoutACommitTheTargetIsUntouched) {
  kvtest::temp_dir dir;
  std::string target = dir.file("doc.bin");
  kvtest::write_file(target, "old");
  try {
    c_atomic_file file(target);
    file.stream().write_string(std::string(5000, 'x'));  // more than the stream's buffer
    throw_error();  // the writer failed part way
  } catch (const kv_error&) {
  }
  EXPECT_EQ(kvtest::read_file(target), "old");
  EXPECT_EQ(temp_files(dir), std::vector<std::string>{});
}

TEST(AtomicFile, AFailingRenameThrowsAndCleansUp) {
  kvtest::temp_dir dir;
  std::string target = dir.file("taken");
  std::filesystem::create_directories(target + "/inside");
  c_atomic_file file(target);
  file.stream().write_int(1);
  EXPECT_THROW(file.commit(), kv_error);
  EXPECT_TRUE(std::filesystem::is_directory(target + "/inside"));
  EXPECT_EQ(temp_files(dir), std::vector<std::string>{});
  EXPECT_THROW(file.commit(), kv_error);  // one commit only
}

TEST(AtomicFile, AFolderThatCannotTakeTheFileFailsAtOnce) {
  kvtest::temp_dir dir;
  EXPECT_THROW(c_atomic_file(dir.file("missing/doc.bin")), std::exception);
}

}  // namespace
