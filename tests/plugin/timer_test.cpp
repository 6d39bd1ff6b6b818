// Timers: slot ids, ticks after destruction, and real ticks through the
// program's main window under the offscreen platform.
#include <gtest/gtest.h>

#include "../platform/gui/gui_test_util.h"
#include "platform/core/clock.h"
#include "plugin/host_functions.h"
#include "plugin/toolkit/l_timer.h"

namespace kvplus {
namespace {

HWND g_main_window = nullptr;
// host_get_main_window is a plain function pointer and can hold no fixture state, so the window is
// passed through g_main_window.
plugin_hwnd main_window() { return g_main_window; }

class TimerTest : public kvtest::gui_fixture {
protected:
  void SetUp() override {
    gui_fixture::SetUp();
    g_main_window = top(0, 0, 50, 50);
    block.host_get_main_window = main_window;
    set_block(&block);
  }
  void TearDown() override {
    // The block is a member of this fixture, so its address must be withdrawn before the object
    // dies.
    set_block(nullptr);
    gui_fixture::TearDown();
  }

  plugin_interface block{};
  LTimerManager manager;
};

TEST_F(TimerTest, SlotsAreReusedAndDeadTimersHearNothing) {
  int calls = 0;
  auto first = std::make_unique<LTimer>();
  LTimer second;
  EXPECT_EQ(first->id, 0);
  EXPECT_EQ(second.id, 1);
  // With a one-second interval and no message pumping, the calls counted here come from the direct
  // tick(0).
  first->start(1000, [&] { ++calls; });
  manager.tick(0);
  EXPECT_EQ(calls, 1);

  first.reset();
  manager.tick(0);  // a tick that was already on its way
  EXPECT_EQ(calls, 1);
  // second still holds slot 1, so the freed slot 0 is handed out again.
  LTimer third;
  EXPECT_EQ(third.id, 0);

  EXPECT_FALSE(second.running);
  second.stop();  // not running: nothing
  EXPECT_FALSE(second.running);
}

TEST_F(TimerTest, TicksArriveThroughTheMainWindow) {
  LTimer timer;
  int calls = 0;
  timer.start(10, [&] { ++calls; });
  EXPECT_TRUE(timer.running);
  // Two calls show that the timer repeats; the two-second limit keeps a lost tick from hanging the
  // test.
  const DWORD until = timeGetTime() + 2000;
  while (calls < 2 && timeGetTime() < until) paint::handle_message(false);
  EXPECT_GE(calls, 2);
  timer.stop();
  const int seen = calls;
  // Pumps for six 10 ms intervals, so a tick that outlived stop() would show in calls.
  const DWORD later = timeGetTime() + 60;
  while (timeGetTime() < later) paint::pump_messages();
  EXPECT_EQ(calls, seen);
}

TEST_F(TimerTest, WithoutAMainWindowNothingTicks) {
  block.host_get_main_window = nullptr;
  LTimer timer;
  int calls = 0;
  timer.start(10, [&] { ++calls; });
  const DWORD until = timeGetTime() + 60;
  while (timeGetTime() < until) paint::pump_messages();
  EXPECT_EQ(calls, 0);
  timer.stop();
}

TEST(TimerWithoutManager, StaysUnregistered) {
  LTimer timer;
  EXPECT_EQ(timer.id, -1);
}

}  // namespace
}  // namespace kvplus
