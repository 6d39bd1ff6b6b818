// An exit() while a c_exit_guard lives ends the process at once: with the
// status it was given and the C streams flushed, but running no exit handler
// or static destructor registered before. Without a guard, or once it is
// gone, exit() runs them as always. Each case runs in a child process.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "../support/test_util.h"
#include "platform/core/exit_guard.h"

namespace {

// Where the child's exit handler leaves its mark.
std::string mark_path;

void leave_mark() { kvtest::write_file(mark_path, "handlers ran"); }

TEST(ExitGuard, AnExitWhileAGuardLivesEndsAtOnceWithItsStatusAndTheStreamsFlushed) {
  enum guard_state { none, living, gone };
  struct row {
    const char* what;
    guard_state guard;
    bool handlers_run;
  } const rows[] = {
      {"no guard", none, true},
      {"a living guard", living, false},
      {"a guard that is gone", gone, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    kvtest::temp_dir dir;
    mark_path = dir.file("mark");
    const std::string out = dir.file("out");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child: its standard output goes to a file, fully buffered.
      if (!std::freopen(out.c_str(), "w", stdout)) ::_exit(100);
      std::atexit(leave_mark);
      std::optional<paint::c_exit_guard> guard;
      if (r.guard != none) guard.emplace();
      if (r.guard == gone) guard.reset();
      std::fputs("buffered text", stdout);
      std::exit(37);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 37);
    EXPECT_EQ(kvtest::read_file(out), "buffered text");
    EXPECT_EQ(kvtest::read_file(mark_path) == "handlers ran", r.handlers_run);
  }
}

}  // namespace
