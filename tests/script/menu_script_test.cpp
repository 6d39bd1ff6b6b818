// Menu scripts: the list lines, the numbered test files and running items.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "platform/core/test_hooks.h"
#include "script/script_host.h"
#include "script_test_console.h"

namespace paint::kas {
namespace {

// Checks how menu scripts are listed and run. List lines are parsed into a file, a function and a
// caption, the numbered test files follow them, and a command id picks an item by its place. The
// fixture points the program folder at a temporary one, and a recording console collects what the
// scripts print. The tests write their list files before they first call host(), which creates the
// script host.
TEST(MenuScriptLine, ParsesFileFunctionAndCaption) {
  struct row {
    const char* line;
    const char* file;
    const char* function;
    const char* caption;
  };
  // The caption is all that follows "#", leading space included, so the first row keeps "
  // tools/draw". Words between the function and "#" are dropped. In "../x.kas" the file name stops
  // at "/", which leaves ".." and no function.
  const row rows[] = {
      {"draw.kas  run_me # tools/draw", "draw.kas", "run_me", " tools/draw"},
      {"a.kas\tf", "a.kas", "f", ""},
      {"", "", "", ""},
      // "/" is no file-name character: the name cannot leave the menu folder.
      {"../x.kas go #x", "..", "", "x"},
      {"b.kas g anything here#c/d/e", "b.kas", "g", "c/d/e"},
  };
  for (const row& r : rows) {
    c_menu_script m;
    m.parse(r.line);
    EXPECT_EQ(m.file_name, r.file) << r.line;
    EXPECT_EQ(m.function_name, r.function) << r.line;
    EXPECT_EQ(m.caption, r.caption) << r.line;
  }
}

class MenuScripts : public ::testing::Test {
protected:
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    std::filesystem::create_directories(dir.file("script/menu"));
  }
  void write(const std::string& name, const std::string& text) { kvtest::write_file(dir.file("script/menu/" + name), text); }
  // Builds the host on the first call and not in SetUp, so a test can fill the menu folder
  // beforehand.
  n_angel_script& host() {
    if (!host_) {
      host_ = std::make_unique<n_angel_script>(recording_console_maker(lines));
      host_->ensure_console();
    }
    return *host_;
  }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
  std::vector<std::string> lines;
  // Declared last and so destroyed first, while the lines its console records into still exist.
  std::unique_ptr<n_angel_script> host_;
};

TEST_F(MenuScripts, ListsUserListThenListThenTestFilesUpToTheFirstGap) {
  write("user_list.txt", "u.kas run #user/first\n");
  write("list.txt", "l.kas go #second\n");
  // With test02.kas absent the numbering ends at 1, so test03.kas is not listed. The files u.kas
  // and l.kas do not exist either, yet their lines are listed.
  write("test01.kas", "void test() {}");
  write("test03.kas", "void test() {}");
  host();
  EXPECT_EQ(kas::menu_script_captions(), (std::vector<std::string>{"user/first", "second", "test1"}));
  EXPECT_EQ(host().menu_scripts()[2]->file_name, "test01.kas");
  EXPECT_EQ(host().menu_scripts()[2]->function_name, "test");
}

TEST_F(MenuScripts, EachFileRunsItsOwnCode) {
  write("list.txt", "a.kas run #A\nb.kas run #B\n");
  write("a.kas", "void run() { puts(\"A\"); }");
  write("b.kas", "void run() { puts(\"B\"); }");
  write("test01.kas", "void test() { puts(\"t1\"); }");
  write("test02.kas", "void test() { puts(\"t2\"); }");
  host();
  // Ids count up from 0x9100: list items A and B, then the two test files at 0x9102 and 0x9103.
  // Both a.kas and b.kas define run(), and A runs again after B to show that neither replaces the
  // other.
  for (int id : {0x9100, 0x9101, 0x9100, 0x9102, 0x9103}) run_menu_script_command(id);
  EXPECT_EQ(lines, (std::vector<std::string>{"A", "B", "A", "t1", "t2"}));
}

TEST_F(MenuScripts, FileIsReadOnceAndBadItemsThrow) {
  write("list.txt", "a.kas run #A\nmissing.kas run #M\n../x.kas run #X\n");
  write("a.kas", "void run() { puts(\"A\"); }");
  // This file does exist above the menu folder, so a name that got out of it would print
  // "outside".
  kvtest::write_file(dir.file("script/x.kas"), "void run() { puts(\"outside\"); }");
  host();
  run_menu_script_command(0x9100);
  write("a.kas", "void run() { puts(\"changed\"); }");
  // Still prints "A": the text read at the first run is kept.
  run_menu_script_command(0x9100);
  EXPECT_EQ(lines, (std::vector<std::string>{"A", "A"}));
  EXPECT_ANY_THROW(host().run_menu_script(1));
  EXPECT_ANY_THROW(host().run_menu_script(2));
  // Item 2 was parsed as file ".." without a function. The next two calls are just outside the
  // valid range of 0 to 2.
  EXPECT_ANY_THROW(host().run_menu_script(3));
  EXPECT_ANY_THROW(host().run_menu_script(-1));
  EXPECT_EQ(lines.size(), 2u);
}

// The menu has ids for 255 scripts: lines past them, and the test files after
// a full list, are left out.
TEST_F(MenuScripts, NoMoreScriptsThanTheMenuHasIds) {
  std::string user, list;
  for (int i = 0; i < 200; ++i) user += "u.kas run #u" + std::to_string(i) + "\n";
  for (int i = 0; i < 100; ++i) list += "l.kas run #l" + std::to_string(i) + "\n";
  write("user_list.txt", user);
  write("list.txt", list);
  write("test01.kas", "void test() {}");
  host();
  const std::vector<std::string> captions = kas::menu_script_captions();
  ASSERT_EQ(captions.size(), 255u);
  EXPECT_EQ(captions[199], "u199");
  // 200 user lines leave room for 55 of the second list, l0 to l54.
  EXPECT_EQ(captions[254], "l54");
}

TEST(MenuScriptsWithoutHost, CommandsDoNothing) {
  EXPECT_NO_THROW(run_menu_script_command(0x9100));
  EXPECT_TRUE(kas::menu_script_captions().empty());
  EXPECT_NO_THROW(resume_script());
}

}  // namespace
}  // namespace paint::kas
