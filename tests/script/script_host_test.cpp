// The script host without windows: registration, console runs, messages,
// failures, suspension and the start-up script.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "platform/core/debug.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/loop.h"
#include "platform/gui/window.h"
#include "script/engine.h"
#include "script/script_host.h"
#include "script/script_types.h"
#include "script_test_console.h"

namespace paint::kas {
namespace {

using namespace AngelScript;

// Runs scripts through the host without a window and compares the lines that reach a recording
// console. The small functions here are registered with the engine, so a script can throw, pause,
// pass structures by value or queue a key press at a chosen point. The fixture creates the host on
// first use, after the test has prepared its files. Runs share one script context, so several
// tests run a second script to show that an error, a pause or a stop left it usable.
void boom() { throw std::runtime_error("boom"); }
void pause_script() {
  // Finds the running host through the global accessor, since a registered function gets no host
  // argument.
  if (n_angel_script* h = get_angel_script()) h->suspend_current();
}
kv_point twice(kv_point p) { return {p.x * 2, p.y * 2}; }
kv_time fixed_time() { return {2009, 1, 2, 3, 4, 59}; }
int area(kv_size s) { return s.width * s.height; }
// The user presses Escape while the script runs: the press waits in the
// queue, as the window system's input does while the loop does not turn.
void press_escape() { PostMessageA(nullptr, WM_KEYDOWN, VK_ESCAPE, 0); }

class ScriptHost : public ::testing::Test {
protected:
  // Script files are looked up under the program folder, so the temporary one keeps the tests off
  // real scripts.
  void SetUp() override { test_hooks().program_folder = dir.path(); }
  n_angel_script& host() {
    if (!host_) {
      host_ = std::make_unique<n_angel_script>(recording_console_maker(lines));
      // The cast drops the C++ signature, so the compiler cannot check it against the declaration
      // text. The two must be kept equal by hand in each of these calls.
      host_->register_function("void boom()", reinterpret_cast<void (*)()>(boom));
      host_->register_function("void pause()", reinterpret_cast<void (*)()>(pause_script));
      host_->register_function("kv_point twice(kv_point)", reinterpret_cast<void (*)()>(twice));
      host_->register_function("kv_time fixed_time()", reinterpret_cast<void (*)()>(fixed_time));
      host_->register_function("int area(kv_size)", reinterpret_cast<void (*)()>(area));
      host_->register_function("void press_escape()", reinterpret_cast<void (*)()>(press_escape));
      host_->ensure_console();
    }
    return *host_;
  }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
  std::vector<std::string> lines;
  // Destroyed before the members above it, which include the lines its console writes to.
  std::unique_ptr<n_angel_script> host_;
};

TEST_F(ScriptHost, RegistersTheTypesFunctionsAndCommandEnum) {
  asIScriptEngine* e = host().engine();
  const std::pair<const char*, int> types[] = {{"kv_image", 4}, {"kv_layer", 4}, {"kv_canvas", 4},
                                               {"kv_point", 16}, {"kv_rgb", 12}, {"kv_hsv", 12},
                                               {"kv_time", 24}, {"kv_size", 8}};
  for (const auto& [name, size] : types) {
    asITypeInfo* t = e->GetTypeInfoByName(name);
    ASSERT_NE(t, nullptr) << name;
    // The sizes must equal those of the C++ structures, since values are copied between script and
    // program: six 4-byte fields make kv_time 24, two doubles make kv_point 16.
    EXPECT_EQ(t->GetSize(), asUINT(size)) << name;
  }
  // Overloads by argument type, and both forms of get_id.
  for (const char* decl : {"int get_width(kv_image)", "int get_width(kv_canvas)", "int get_id()",
                           "int get_id(kv_layer)", "double get_brush_size()", "double get_brush_dparam(int)",
                           "uint32 timeGetTime()", "int time_get_time()", "float testf(float)",
                           "void read_mouse_input(kv_canvas,string)", "string get_current_time_string1()"})
    EXPECT_NE(e->GetGlobalFunctionByDecl(decl), nullptr) << decl;
  asITypeInfo* ids = e->GetTypeInfoByName("kv_command_id");
  ASSERT_NE(ids, nullptr);
  EXPECT_EQ(ids->GetEnumValueCount(), 69u);
}

TEST_F(ScriptHost, ConsoleRunsEachTimeInANewModule) {
  host().run_console("puts(1+1);");
  // The module name is spelled this way in the host, and the number goes up by one with each run.
  EXPECT_EQ(host().current_module_name(), "cosole1");
  host().run_console("puts(1+1);");
  EXPECT_EQ(host().current_module_name(), "cosole2");
  EXPECT_EQ(lines, (std::vector<std::string>{"2", "2"}));
  c_angel_script::c_module* m = host().find_module("cosole2");
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->sources.size(), 1u);
  EXPECT_EQ(m->sources[0]->name, "console.kas");
  // The typed text is wrapped in main() without a line break before it, so line numbers in
  // messages match the lines typed.
  EXPECT_EQ(m->sources[0]->text, "void main() { puts(1+1); }");
}

TEST_F(ScriptHost, ValueTypesCrossByValue) {
  // Made ahead under the name the first console run will use. Since create_module returns an
  // existing module, the run is compiled beside later() and can call it.
  c_angel_script::c_module* m = host().create_module("cosole1");
  host().add_section(m, "later.kas", "kv_time later(kv_time t) { t.second += 1; return t; }");
  host().run_console(
      "kv_point p; p.x = 1.5; p.y = -2; kv_point q = twice(p); puts(\"p\", q.x); puts(\"p\", q.y);"
      "kv_time u = later(fixed_time()); puts(\"t\", u.year * 100 + u.second);"
      "kv_size z; z.width = 3; z.height = 7; puts(\"a\", area(z));"
      "kv_rgb c; c.r = 255; c.g = 0; c.b = 0; kv_hsv h = to_hsv(c); puts(\"h\", h.h * 1000 + h.s);"
      "puts(testf(3));");
  // The time gives 2009 * 100 + 60: 59 seconds plus 1 is not carried into the minute. Red has hue
  // 0 and saturation 255. The tail of 12.210000038147 comes from a float printed with more digits
  // than it holds.
  EXPECT_EQ(lines, (std::vector<std::string>{"p3", "p-4", "t200960", "a21", "h255", "12.210000038147"}));
}

TEST_F(ScriptHost, CompileErrorsAndMessagesUseTheConsoleLineFormat) {
  host().run_console("undefined_call();");
  ASSERT_FALSE(lines.empty());
  // rfind with start 0 tests for a prefix; the engine's own wording after it is left open.
  EXPECT_EQ(lines.back().rfind("[エラー ] console.kas(1): ", 0), 0u) << lines.back();
  EXPECT_EQ(c_angel_script::message_line(1, "test.kas", 12, "text"), "[警告 ] test.kas(12): text");
  EXPECT_EQ(c_angel_script::message_line(2, "a", 3, "b"), "[INFO] a(3): b");
  // Type 1 is a warning and 2 is information; an unknown type such as 7 is shown as an error.
  EXPECT_EQ(c_angel_script::message_line(7, "a", 3, "b"), "[エラー ] a(3): b");
}

TEST_F(ScriptHost, MissingFunctionRunsNothingAndSaysNothing) {
  c_angel_script::c_module* m = host().create_module("m");
  EXPECT_EQ(host().create_module("m"), m);
  host().add_section(m, "s", "void other() { puts(\"x\"); }");
  // Module "m" has no main(), so execute returns without running other() and without a message.
  host().execute("m", "void main()");
  EXPECT_TRUE(lines.empty());
}

TEST_F(ScriptHost, ThrowingFunctionEndsTheRunWithItsLineAndPassesTheException) {
  EXPECT_THROW(host().run_console("puts(\"a\");\nboom();\nputs(\"b\");"), std::runtime_error);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "a");
  EXPECT_EQ(lines[1], "[エラー ] console.kas(2): boom");
  EXPECT_FALSE(host().is_suspended());
  // The shared context is usable again.
  host().run_console("puts(\"c\");");
  EXPECT_EQ(lines.back(), "c");
}

TEST_F(ScriptHost, ScriptExceptionPrintsItsLine) {
  // A division by zero is the engine's own exception, so it ends in a console line and nothing is
  // thrown to the caller.
  host().run_console("int z = 0;\nint q = 1 / z;");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("[エラー ] console.kas(2): ", 0), 0u) << lines[0];
}

TEST_F(ScriptHost, SuspendedScriptResumesOrIsAbortedByTheNextRun) {
  host().run_console("puts(\"a\"); pause(); puts(\"b\");");
  EXPECT_TRUE(host().is_suspended());
  resume_script();
  EXPECT_FALSE(host().is_suspended());
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));

  lines.clear();
  host().run_console("puts(\"a\"); pause(); puts(\"b\");");
  // Starting another script aborts the paused one, so its "b" is lost and the resume_script below
  // finds nothing to continue.
  host().run_console("puts(\"c\");");
  EXPECT_FALSE(host().is_suspended());
  resume_script();
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "c"}));
}

TEST_F(ScriptHost, CommandEnumRunsProgramCommands) {
  std::vector<int> ran;
  host().run_command = [&](int id) { ran.push_back(id); };
  host().run_console("kv_cmd(KV_SAVE_AS); kv_cmd(KV_LOAD_LAYOUT6);");
  EXPECT_EQ(ran, (std::vector<int>{0x8204, 0x8D46}));
}

// A number whose id would not fit an int runs nothing; the others run as
// given, however far from the command ids.
TEST_F(ScriptHost, CommandNumbersPastTheIdsRunNothing) {
  std::vector<int> ran;
  host().run_command = [&](int id) { ran.push_back(id); };
  // The command id is the number plus 32768. 2147450879 gives 2147483647, the largest int, and
  // -32768 gives 0; the first two numbers would go past the largest int and are dropped.
  host().run_console("kv_cmd(2147483647); kv_cmd(2147450880); kv_cmd(2147450879); kv_cmd(-32768);");
  EXPECT_EQ(ran, (std::vector<int>{2147483647, 0}));
}

TEST_F(ScriptHost, StartUpScriptIsBuiltButNothingOfItIsCalled) {
  std::filesystem::create_directories(dir.file("script"));
  // Building a module runs its global initialisers, so x = init() logs "init" although no function
  // is called by the host.
  kvtest::write_file(dir.file("script/kv.kas"),
             "int x = init();\nint init() { kv_dputs(\"init\"); return 1; }\nvoid main() { kv_dputs(\"main\"); }\n");
  // Capturing must start before host(), because the start-up script is built while the host is
  // being set up.
  debug_capture log;
  n_angel_script& h = host();
  std::vector<std::string> got = log.lines();
  EXPECT_EQ(std::count(got.begin(), got.end(), "init"), 1);
  EXPECT_FALSE(log.contains("main"));
  c_angel_script::c_module* kv = h.find_module("kv");
  ASSERT_NE(kv, nullptr);
  ASSERT_EQ(kv->sources.size(), 1u);
  // The section is called test.kas although the file is kv.kas, so messages about this script show
  // that name.
  EXPECT_EQ(kv->sources[0]->name, "test.kas");
}

TEST_F(ScriptHost, NoStartUpFileLeavesModuleKvEmpty) {
  c_angel_script::c_module* kv = host().find_module("kv");
  ASSERT_NE(kv, nullptr);
  EXPECT_TRUE(kv->sources.empty());
  EXPECT_TRUE(lines.empty());
}

// Recursion without end fails soon with the engine's error on the recursing
// line, by the number of nested calls or by the bytes of their variables,
// and the shared context runs the next script.
TEST_F(ScriptHost, EndlessRecursionEndsInAStackOverflowError) {
  std::string big_locals;
  // 200 doubles take 1600 bytes in each call, so this case can reach the limit on bytes well
  // before the one on nested calls.
  for (int i = 0; i < 200; ++i) big_locals += "double v" + std::to_string(i) + " = n; ";
  const std::pair<const char*, std::string> cases[] = {
      {"deep.kas", "int down(int n) {\n  return down(n + 1) + 1;\n}\n"},
      {"wide.kas", "int down(int n) {\n  " + big_locals + "return down(n + 1) + int(v199);\n}\n"},
  };
  for (const auto& [section, text] : cases) {
    SCOPED_TRACE(section);
    lines.clear();
    c_angel_script::c_module* m = host().create_module(section);
    host().add_section(m, section, text + "void main() { puts(\"in\"); down(0); puts(\"out\"); }");
    const auto start = std::chrono::steady_clock::now();
    host().execute(section, "void main()");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // "out" is missing because the error ends the whole run, not just the call of down().
    EXPECT_EQ(lines, (std::vector<std::string>{"in", std::string("[エラー ] ") + section + "(2): Stack overflow"}));
    host().run_console("puts(\"next\");");
    EXPECT_EQ(lines.back(), "next");
  }
}

// Escape pressed while a script runs stops it wherever script code runs: a
// console run, a menu script, a module's global initialiser and a script
// resumed after a wait. The press is used up, and the next run goes on.
TEST_F(ScriptHost, EscapeStopsARunningScriptWhereverItRuns) {
  std::filesystem::create_directories(dir.file("script/menu"));
  // Written before the first host() call, so that the list holds spin.kas as item 0.
  kvtest::write_file(dir.file("script/menu/list.txt"), "spin.kas spin #spin\n");
  // The script queues the press itself, because the call that runs it does not return until it is
  // stopped.
  kvtest::write_file(dir.file("script/menu/spin.kas"), "void spin() {\n  press_escape();\n  while (true) {}\n}\n");
  struct row {
    const char* name;
    std::function<void()> run;
    std::string line;  // the console line that tells where it stopped
  };
  const std::string stopped = "Esc キーで中断しました";
  const row rows[] = {
      {"console", [&] { host().run_console("press_escape();\nfor (int i = 0; ; ++i) {}"); },
       "[エラー ] console.kas(2): " + stopped},
      {"menu script", [&] { host().run_menu_script(0); }, "[エラー ] spin.kas(3): " + stopped},
      {"global initialiser",
       [&] { host().run_console("}\nint g = forever();\nint forever() { press_escape();\nfor (;;) {} return 1; }\nvoid f() {"); },
       "[エラー ] console.kas(4): " + stopped},
      {"resumed after a wait",
       [&] {
         // The pause comes first, so both the press and the loop happen in the resumed part.
         host().run_console("pause();\npress_escape();\nfor (;;) {}");
         EXPECT_TRUE(host().is_suspended());
         resume_script();
       },
       "[エラー ] console.kas(3): " + stopped},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    lines.clear();
    r.run();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), r.line);
    EXPECT_FALSE(host().is_suspended());
    MSG left;
    // PM_NOREMOVE looks at the queue without taking from it. A press still waiting here would stop
    // the next script too.
    EXPECT_FALSE(PeekMessageA(&left, nullptr, 0, 0, PM_NOREMOVE)) << "the press was used up";
    // The loop gives a leftover stop request time to take effect before the line is printed.
    host().run_console("for (int i = 0; i < 100000; ++i) {}\nputs(\"next\");");
    EXPECT_EQ(lines.back(), "next") << "a later run is not stopped";
  }
}

TEST(ScriptTime, TimeTextUsesTwoDigitFieldsAfterTheShortYear) {
  // The year has no leading zero, so 2009 gives "9", then "0101" for the date and "0807" for the
  // time; the 33 seconds are left out.
  EXPECT_EQ(time_string1({2009, 1, 1, 8, 7, 33}), "90101_0807");
  EXPECT_EQ(time_string1({2026, 3, 9, 14, 5, 0}), "260309_1405");
}

}  // namespace
}  // namespace paint::kas
