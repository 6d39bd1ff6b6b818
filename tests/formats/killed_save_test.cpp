// A save killed at any moment: a child process saves two versions of a large
// picture over one file again and again and is killed at random moments; the
// file must always open as one of the two versions.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "../support/test_util.h"
#include "base/files/stream.h"
#include "base/files/write_stream_temp.h"
#include "doc_fixture.h"
#include "formats/psd_loader.h"
#include "formats/psd_saver.h"
#include "platform/core/streams.h"

extern char** environ;

namespace {

using namespace paint;
using namespace doctest;

constexpr int side = 1024;
constexpr const char* target_variable = "KV_KILLED_SAVE_TARGET";

// Version v: one layer named "A" or "B" with a pattern of its own salt.
std::unique_ptr<Pic> make_version(int v) {
  auto pic = std::make_unique<Pic>(get_tile_mgr(), side, side);
  Layer* layer = pic->layers->new_layer(0);
  layer->name = v == 0 ? "A" : "B";
  for (int row = 0; row < side / 64; row++)
    for (int col = 0; col < side / 64; col++) paint_pattern(layer, col, row, 10 + v * 4);
  pic->rebuild_layer_tree();
  pic->current_layer = layer;
  return pic;
}

bool save_version(Pic* pic, const std::string& path) {
  c_write_stream_temp file(path, true, "");
  return save_psd(pic, file.stream()) && file.commit();
}

class KilledSave : public ::testing::Test, protected document_services {};

// The child's part: run only when the parent starts it with the target set.
TEST_F(KilledSave, DISABLED_ChildSavesOverAndOver) {
  const char* target = std::getenv(target_variable);
  ASSERT_NE(target, nullptr);
  std::unique_ptr<Pic> versions[2] = {make_version(0), make_version(1)};
  for (int i = 0;; i++) {
    ASSERT_TRUE(save_version(versions[i % 2].get(), target));
    if (i == 0) kvtest::write_file(std::string(target) + ".ready", "");
  }
}

TEST_F(KilledSave, TheFileAlwaysOpensAsTheOldOrTheNewVersion) {
  kvtest::temp_dir dir;
  const std::string target = dir.file("killed.psd");
  ASSERT_TRUE(save_version(make_version(0).get(), target));
  std::mt19937 random(7);
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=KilledSave.DISABLED_ChildSavesOverAndOver";
  std::string also = "--gtest_also_run_disabled_tests";
  char* argv[] = {exe.data(), filter.data(), also.data(), nullptr};
  setenv(target_variable, target.c_str(), 1);
  for (int round = 0; round < 12; round++) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::filesystem::remove(target + ".ready");
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, exe.c_str(), &quiet, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&quiet);
    // Wait for the child's first finished save, then kill it somewhere in the
    // saves that follow.
    int status = 0;
    while (!std::filesystem::exists(target + ".ready")) {
      ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the child ended by itself";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 300000)(random)));
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, &status, 0), child);

    c_read_stream stream(new TFileStream(target, fmOpenRead));
    std::unique_ptr<Pic> read(load_psd_picture(get_tile_mgr(), &stream));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->get_layer_count(), 1);
    const int v = read->get_layer(0)->name == "A" ? 0 : 1;
    ASSERT_EQ(read->get_layer(0)->name, v == 0 ? "A" : "B");
    for (int y : {0, 517, side - 1}) {
      for (int x : {0, 300, side - 1}) {
        unsigned char rgba[4];
        read->get_layer(0)->get_pixel(rgba, x, y);
        EXPECT_EQ(rgba[2], pattern(x, y, 10 + v * 4)) << x << "," << y << ": the blue of the version";
      }
    }
  }
  unsetenv(target_variable);
}

}  // namespace
