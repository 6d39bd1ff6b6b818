// Scripts inside the running program, started as a new user starts it: a
// start-up script that never returns is stopped with Escape and the program
// starts as usual; a menu script and a console run that never return are
// stopped the same way, and the console tells where each one stopped; a
// script that asks for Escape itself sees the key held and is not stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../support/program_test.h"
#include "script_console.h"
#include "../support/test_util.h"
#include "app/app_access.h"
#include "entry/program.h"
#include "app/paint_app.h"
#include "commands/execute_command.h"
#include "panels/navi/view_ctrls.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "platform/gui/window.h"
#include "script/script_form.h"
#include "script/script_host.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/ui_mgr.h"

namespace {

using namespace paint;

// A script that spins for ever once it has written "spinning" to the debug
// log, with the loop on the given line.
std::string spinner(const std::string& head) { return head + "  kv_dputs(\"spinning\");\n  for (;;) {}\n"; }

class ScriptProgramTest : public kvtest::program_test {
protected:
  void SetUp() override {
    program_test::SetUp();
    std::filesystem::create_directories(dir.file("script/menu"));
    // The user presses Escape once a script spins: the press waits in the
    // queue while the script holds the GUI thread.
    test_hooks().debug_sink = [this](std::string_view text) {
      if (text == "spinning\n") {
        ++spins;
        PostMessageA(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
      }
    };
  }
  static kas::TScriptForm* console() { return kvtest::script_console(); }
  static std::vector<std::string> console_lines() { return kvtest::script_console_lines(); }
  static bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  int spins = 0;
};

TEST_F(ScriptProgramTest, AStartUpScriptStoppedWithEscapeLeavesTheProgramStarting) {
  kvtest::write_file(dir.file("script/kv.kas"), "int spun = spin();\n" + spinner("int spin() {\n") + "  return 1;\n}\n");
  bool started = false;
  std::vector<std::string> lines;
  run([&] {
    sgui::TKorvelPaintForm* main = get_active_main_form();
    started = main && main->Visible();
    lines = console_lines();
    // The console runs the next script.
    if (kas::TScriptForm* f = console()) {
      f->script_memo->SetText("puts(\"after\");");
      f->RunClick(nullptr);
    }
    std::vector<std::string> later = console_lines();
    if (!later.empty()) lines.push_back(later.back());
  });
  EXPECT_EQ(spins, 1);
  EXPECT_TRUE(started);
  EXPECT_TRUE(has(lines, "[エラー ] test.kas(4): Esc キーで中断しました")) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines.back(), "after");
}

TEST_F(ScriptProgramTest, MenuAndConsoleScriptsThatNeverReturnAreStoppedWithEscape) {
  kvtest::write_file(dir.file("script/menu/list.txt"), "spin.kas spin #spin\n");
  kvtest::write_file(dir.file("script/menu/spin.kas"), spinner("void spin() {\n") + "}\n");
  std::vector<std::string> lines;
  run([&] {
    // The script menu's first item, as the menu runs it.
    execute_command(0x9100);
    kas::TScriptForm* f = console();
    ASSERT_NE(f, nullptr);
    f->script_memo->SetText(spinner(""));
    f->RunClick(nullptr);
    lines = console_lines();
  });
  EXPECT_EQ(spins, 2);
  EXPECT_EQ(lines, (std::vector<std::string>{"[エラー ] spin.kas(3): Esc キーで中断しました",
                                             "[エラー ] console.kas(2): Esc キーで中断しました"}));
}

// Escape tapped once while a script runs (its press and release both waiting
// in the queue, where input goes while the script holds the GUI thread)
// stops it within a second of run time, however long its lines take: lines
// that draw, each taking 24 ms here, and empty lines. The time is a fake
// clock that moves as the script goes. The other keys the user typed stay
// queued in their order; only the press that stopped the script is used up.
TEST_F(ScriptProgramTest, OneTapOfEscapeStopsScriptsOfSlowAndOfFastLinesWithinASecond) {
  struct row {
    const char* name;
    std::string loop;
    std::uint32_t ms_a_read, ms_a_turn;  // how the clock moves
  };
  const row rows[] = {
      {"drawing lines", "for (int i = 0; i < 300; i++) {\n  draw_rect(c, 10, 10, 60, 40);\n  kv_dputs(\"turn\");\n}\n",
       0, 24},
      {"empty lines", "for (int i = 0; i < 100000; i++) {\n}\n", 1, 0},
  };
  std::uint32_t now = 1000;
  const row* current = nullptr;
  std::uint32_t tapped = 0;
  int turns = 0;
  bool done = false;
  test_hooks().debug_sink = [&](std::string_view text) {
    if (text == "tap\n") {
      tapped = now;
      for (const auto& [message, key] : {std::pair{WM_KEYDOWN, 'A'}, {WM_KEYUP, 'A'}, {WM_KEYDOWN, VK_ESCAPE},
                                         {WM_KEYUP, VK_ESCAPE}})
        PostMessageA(nullptr, message, WPARAM(key), 0);
    } else if (text == "turn\n") {
      ++turns;
      now += current->ms_a_turn;
    } else if (text == "done\n") {
      done = true;
    }
  };
  std::vector<std::string> lines;
  std::vector<std::vector<std::pair<UINT, WPARAM>>> left;
  std::vector<std::uint32_t> took;
  run([&] {
    execute_command(0x8205);  // a new picture in a view, for the drawing
    kas::n_angel_script* host = kas::get_angel_script();
    ASSERT_NE(host, nullptr);
    host->show_script_window();
    for (const row& r : rows) {
      current = &r;
      turns = 0;
      done = false;
      test_hooks().clock = [&] { return now += current->ms_a_read; };
      host->run_console("kv_canvas c = get_active_canvas();\nkv_dputs(\"tap\");\n" + r.loop + "kv_dputs(\"done\");");
      took.push_back(now - tapped);
      test_hooks().clock = nullptr;
      EXPECT_FALSE(done) << r.name;
      lines.push_back(console_lines().back());
      // The keys left in the queue, before the loop takes them (the queue
      // comes first; a repaint waiting after it is no queued message).
      std::vector<std::pair<UINT, WPARAM>> keys;
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE) && m.message != WM_PAINT && m.message != WM_TIMER)
        if (m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_CHAR)
          keys.emplace_back(m.message, m.wParam);
      left.push_back(keys);
    }
  });
  ASSERT_EQ(took.size(), 2u);
  EXPECT_LT(took[0], 1000u) << "drawing lines";
  EXPECT_LT(took[1], 1000u) << "empty lines";
  // Both stop on the loop's line.
  const std::string stopped = "[エラー ] console.kas(3): Esc キーで中断しました";
  EXPECT_EQ(lines, (std::vector<std::string>{stopped, stopped}));
  const std::vector<std::pair<UINT, WPARAM>> typed{{WM_KEYDOWN, 'A'}, {WM_KEYUP, 'A'}, {WM_KEYUP, VK_ESCAPE}};
  EXPECT_EQ(left, (std::vector<std::vector<std::pair<UINT, WPARAM>>>{typed, typed}));
}

// A script that asks for Escape handles it. A start-up script loops until
// is_esc_pressed; one press on the keyboard (the loop does not turn while
// the script runs, so no window hears it) ends that loop, the script goes on
// to show its box, and no abort line appears. The same script waiting out its
// loop without asking is stopped by the same press. The key goes down once
// the program has seen it up, however late a busy machine lets it look, and
// is let go 150 ms after the program first saw it down; each loop gives up
// after half a minute, so a press that is missed shows as a box, not a hang.
TEST_F(ScriptProgramTest, AStartUpScriptAskingForEscapeEndsItsOwnLoopWithIt) {
  struct row {
    const char* what;
    const char* loop;
    bool asks;
  };
  const row rows[] = {
      {"asks", "while (timeGetTime() - t < 30000) { if (is_esc_pressed()) { pressed = true; break; } }", true},
      {"never asks", "while (timeGetTime() - t < 30000) {}", false},
  };
  using clock = std::chrono::steady_clock;
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    kvtest::write_file(dir.file("script/kv.kas"),
                       std::string("int waited = wait();\nint wait() {\n"
                                   "  kv_dputs(\"waiting\"); uint t = timeGetTime(); bool pressed = false;\n  ") +
                           r.loop + "\n  message_box_ok(pressed ? \"loop ended\" : \"gave up\");\n  return 1;\n}\n");
    // Up for every question until the script waits and once more after it
    // (the watch tells a press by the key seen up and then down), down from
    // the next question on, up again 150 ms after that.
    enum class key { before, waiting, told_up, down, let_go } escape = key::before;
    clock::time_point down_since;
    test_hooks().debug_sink = [&](std::string_view text) {
      if (text == "waiting\n") escape = key::waiting;
    };
    std::vector<int> asked_keys;
    test_hooks().keyboard_key_down = [&](int vk) {
      if (std::find(asked_keys.begin(), asked_keys.end(), vk) == asked_keys.end()) asked_keys.push_back(vk);
      if (vk != VK_ESCAPE) return 0;
      switch (escape) {
        case key::waiting: escape = key::told_up; return 0;
        case key::told_up:
          escape = key::down;
          down_since = clock::now();
          return 1;
        case key::down:
          if (clock::now() - down_since < std::chrono::milliseconds(150)) return 1;
          escape = key::let_go;
          return 0;
        default: return 0;
      }
    };
    std::vector<std::string> boxes;
    test_hooks().message_box = [&](const message_box_call& call) {
      boxes.push_back(call.text);
      return IDNO;
    };
    std::vector<std::string> lines;
    run([&] { lines = console_lines(); });
    test_hooks().keyboard_key_down = nullptr;
    EXPECT_EQ(asked_keys, std::vector<int>{VK_ESCAPE});
    EXPECT_TRUE(escape == key::down || escape == key::let_go) << "the script waited and the key went down";
    const bool ended = std::find(boxes.begin(), boxes.end(), "loop ended") != boxes.end();
    const bool gave_up = std::find(boxes.begin(), boxes.end(), "gave up") != boxes.end();
    const bool aborted = has(lines, "[エラー ] test.kas(4): Esc キーで中断しました");
    EXPECT_EQ(ended, r.asks) << ::testing::PrintToString(boxes);
    EXPECT_FALSE(gave_up) << "the press was missed";
    EXPECT_EQ(aborted, !r.asks) << ::testing::PrintToString(lines);
  }
}

// A script that zooms the view far out or in, or moves it far away, returns
// at once (the navigator frames the view as it changes): the scale stops at
// the zoom range's ends, a scale that is no number is ignored.
TEST_F(ScriptProgramTest, ScriptsZoomingOrMovingTheViewFarReturnAtOnce) {
  std::vector<std::string> lines;
  bool framed = false;
  std::chrono::steady_clock::duration took{};
  run([&] {
    execute_command(0x8205);  // a new picture in a view
    execute_command(0x8D04);  // the navigator window
    for (c_view_ctrl* c : get_app()->navi_ctrls)
      if (auto* n = dynamic_cast<TNaviCtrl*>(c); n && n->view && n->view->main_view) framed = true;
    kas::n_angel_script* host = kas::get_angel_script();
    ASSERT_NE(host, nullptr);
    host->show_script_window();
    const auto start = std::chrono::steady_clock::now();
    host->run_console(
        "kv_canvas c = get_active_canvas();"
        "set_scale(c, 1e-8); puts(get_scale(c)); set_scale(c, 1e9); puts(get_scale(c));"
        "set_scale(c, sqrt(-1.0)); puts(get_scale(c));"
        "set_scale(c, 1e-8); kv_point far; far.x = 1e300; far.y = -1e300; set_origin(c, far);"
        "set_rotate(c, 1e300); puts(get_rotate(c)); puts(get_origin(c).x);");
    for (int i = 0; i < 5; ++i) Application->ProcessMessages();
    took = std::chrono::steady_clock::now() - start;
    lines = console_lines();
  });
  EXPECT_TRUE(framed) << "the navigator follows the view";
  EXPECT_EQ(lines, (std::vector<std::string>{"0.0625", "16", "16", "0", "1E300"}));
  // The calls return at once; the bound is a guard no busy machine reaches,
  // not a speed.
  EXPECT_LT(took, std::chrono::seconds(60));
}

// A script converts hues of any size: within one turn the colour of the
// hue, outside it (far outside too, where a product of the hue overflows an
// int) black, and a grey's hue does not matter.
TEST_F(ScriptProgramTest, ToRgbGivesBlackForAColouredHueOutsideOneTurn) {
  std::vector<std::string> lines;
  run([&] {
    kas::n_angel_script* host = kas::get_angel_script();
    ASSERT_NE(host, nullptr);
    host->show_script_window();
    host->run_console(
        "array<int> hues = {30, 359, 360, -1, -30, 400000000, -400000000, 400000000};"
        "array<int> saturations = {255, 255, 255, 255, 255, 255, 255, 0};"
        "for (uint i = 0; i < hues.length(); ++i) {"
        "  kv_hsv c; c.h = hues[i]; c.s = saturations[i]; c.v = 255; kv_rgb r = to_rgb(c);"
        "  puts(hues[i] + \":\" + r.r + \",\" + r.g + \",\" + r.b);"
        "}");
    lines = console_lines();
  });
  EXPECT_EQ(lines, (std::vector<std::string>{"30:255,127,0", "359:255,0,4", "360:0,0,0", "-1:0,0,0", "-30:0,0,0",
                                             "400000000:0,0,0", "-400000000:0,0,0", "400000000:255,255,255"}));
}

}  // namespace
