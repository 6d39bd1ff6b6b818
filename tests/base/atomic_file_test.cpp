// Files written under a temporary name and put in place by one rename: the
// target holds the old file or the whole new one, never part of either.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../support/test_util.h"
#include "base/files/atomic_file.h"
#include "base/files/stream.h"
#include "platform/core/errors.h"

using namespace paint;

namespace {

TEST(AtomicFile, CommitReplacesTheTargetAndLeavesNoTemporaryFile) {
  kvtest::temp_dir dir;
  std::string target = dir.file("doc.bin");
  kvtest::write_file(target, "old");
  kvtest::write_file(target + ".kvtmp", "left from a crash");
  {
    c_atomic_file file(target);
    EXPECT_EQ(file.temp_path(), target + ".kvtmp");
    file.stream().write_string("new");
    EXPECT_EQ(kvtest::read_file(target), "old");  // nothing in place before the commit
    file.commit();
  }
  EXPECT_EQ(kvtest::read_file(target), std::string("\3\0\0\0new", 7));
  EXPECT_FALSE(std::filesystem::exists(target + ".kvtmp"));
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
  EXPECT_FALSE(std::filesystem::exists(target + ".kvtmp"));
}

TEST(AtomicFile, AFailingRenameThrowsAndCleansUp) {
  kvtest::temp_dir dir;
  std::string target = dir.file("taken");
  std::filesystem::create_directories(target + "/inside");
  c_atomic_file file(target);
  file.stream().write_int(1);
  EXPECT_THROW(file.commit(), kv_error);
  EXPECT_TRUE(std::filesystem::is_directory(target + "/inside"));
  EXPECT_FALSE(std::filesystem::exists(target + ".kvtmp"));
  EXPECT_THROW(file.commit(), kv_error);  // one commit only
}

TEST(AtomicFile, AFolderThatCannotTakeTheFileFailsAtOnce) {
  kvtest::temp_dir dir;
  EXPECT_THROW(c_atomic_file(dir.file("missing/doc.bin")), std::exception);
}

}  // namespace
