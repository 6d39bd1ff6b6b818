// Scripts inside the running program, started as a new user starts it: a
// start-up script that never returns is stopped with Escape and the program
// starts as usual; a menu script and a console run that never return are
// stopped the same way, and the console tells where each one stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "../support/program_run.h"
#include "../support/test_util.h"
#include "app/entry/program.h"
#include "commands/execute_command.h"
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

class ScriptProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    test_hooks().message_box = [](const message_box_call&) { return IDNO; };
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
  void run(std::function<void()> scenario) {
    EXPECT_EQ(kvtest::run_program_with(program_start_hooks(), std::move(scenario)), 0);
  }
  // The console window, once made.
  static kas::TScriptForm* console() {
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (auto* f = dynamic_cast<kas::TScriptForm*>(Screen->Forms(i))) return f;
    return nullptr;
  }
  static std::vector<std::string> console_lines() {
    std::vector<std::string> out;
    if (kas::TScriptForm* f = console())
      for (int i = 0; i < f->output_memo->Lines()->Count(); ++i) out.push_back(f->output_memo->Lines()->Strings(i));
    return out;
  }
  static bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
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

}  // namespace
