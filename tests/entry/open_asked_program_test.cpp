// Who is told when a file cannot be opened, in the running program: a start-up
// script's open_image and a plug-in's host_open_pic get -1 and go on, without
// the open's own "読み込みエラー"; the user who named the file (Open, the
// recent files) is told with it. The readers' own messages (an unsupported
// colour mode, a damaged ruler side file) are shown whoever opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "../formats/psd_emitter.h"
#include "../support/program_test.h"
#include "../support/test_util.h"
#include "app/paint_app.h"
#include "base/ids/cmd_ids.h"
#include "codec/cx_image.h"
#include "commands/execute_command.h"
#include "entry/program.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/menus.h"
#include "plugin_host/host_api.h"
#include "plugin_host/plugin_interface.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/ui_mgr.h"

namespace {

using namespace paint;

const std::string open_error = "読み込みエラー";

// A name to open, with what opening it from Open tells the user.
struct open_case {
  std::string name;  // in the test's folder
  int width;  // 0: it cannot be opened
  std::vector<std::string> told;
  // What a script's or a plug-in's open of it shows: the readers' messages.
  std::vector<std::string> told_anyone() const {
    std::vector<std::string> out;
    for (const std::string& text : told)
      if (text != "読み込みエラー") out.push_back(text);
    return out;
  }
};

const std::vector<open_case> cases = {
    {"missing.psd", 0, {open_error}},
    {"notes.txt", 0, {open_error}},
    {"photos.png", 0, {open_error}},  // a folder
    {"cut.png", 0, {open_error}},
    // The reader's own message, then the open error.
    {"cmyk.psd", 0, {"対応していないモード", open_error}},
    // Opens, but its side file is damaged.
    {"ruled.psd", 8, {"追加データ読み込みエラー"}},
    {"fine.png", 40, {}},
};

class OpenAskedProgramTest : public kvtest::program_test {
protected:
  void SetUp() override {
    program_test::SetUp();
    cx_image fine(40, 30, 24);
    ASSERT_EQ(fine.save(dir.file("fine.png"), 90), 1);
    const std::string png = kvtest::read_file(dir.file("fine.png"));
    kvtest::write_file(dir.file("cut.png"), png.substr(0, png.size() / 2));
    kvtest::write_file(dir.file("notes.txt"), "a note");
    std::filesystem::create_directories(dir.file("photos.png"));
    psdtest::document psd;
    psd.width = psd.height = 8;
    psdtest::layer layer;
    layer.right = layer.bottom = 8;
    for (int id : {-1, 0, 1, 2}) layer.channels.push_back(psdtest::flat_channel(id, 8, 8, 200));
    psd.layers = {layer};
    kvtest::write_file(dir.file("ruled.psd"), psdtest::emit(psd));
    // A ruler section whose name claims 2 GB.
    std::filesystem::create_directories(dir.file("kvdata"));
    kvtest::write_file(dir.file("kvdata/ruled.psdex"), std::string("KVEX\0\0\0\x01\xFF\xFF\xFF\x7F", 12));
    psdtest::document cmyk;
    cmyk.mode = 4;
    cmyk.channels = 4;
    kvtest::write_file(dir.file("cmyk.psd"), psdtest::emit(cmyk));
  }
};

// The start-up script opens each name, once more with a window index, and
// goes on: what cannot be opened gives it the image -1, which has no width,
// and only the readers' own messages are shown (the second open of a file
// that opened gives its picture and reads nothing).
TEST_F(OpenAskedProgramTest, AStartUpScriptGetsMinusOneAndOnlyTheReadersMessages) {
  std::string script =
      "void tell(string name, kv_image image) { kv_dputs(\"case \" + name + \" \" + get_width(image)); }\n"
      "int opened = open_all();\n"
      "int open_all() {\n";
  for (const open_case& c : cases) {
    const std::string path = "\"" + dir.file(c.name) + "\"";
    script += "  tell(\"" + c.name + "\", open_image(" + path + "));\n";
    script += "  tell(\"" + c.name + "\", open_image(" + path + ", 1));\n";
  }
  script += "  kv_dputs(\"case went on\");\n  return 1;\n}\n";
  std::filesystem::create_directories(dir.file("script"));
  kvtest::write_file(dir.file("script/kv.kas"), script);
  std::vector<std::string> lines;
  test_hooks().debug_sink = [&lines](std::string_view text) {
    if (text.substr(0, 5) == "case ") lines.emplace_back(text.substr(5, text.size() - 6));
  };
  std::size_t opened = 0;
  run([&] { opened = get_app()->pictures.size(); });
  test_hooks().debug_sink = nullptr;
  std::vector<std::string> expected, shown;
  for (const open_case& c : cases)
    for (int k = 0; k < 2; k++) {
      expected.push_back(c.name + " " + std::to_string(c.width));
      if (k == 0 || c.width == 0)
        for (const std::string& text : c.told_anyone()) shown.push_back(text);
    }
  expected.push_back("went on");
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(messages, shown);
  EXPECT_EQ(opened, 2u) << "the second open of an open file gives the same picture";
}

// A plug-in's host_open_pic: -1 for what cannot be opened, and for no name
// at all, with only the readers' own messages.
TEST_F(OpenAskedProgramTest, APlugInGetsMinusOneAndOnlyTheReadersMessages) {
  plugin_interface block{};
  init_plugin_api(&block);
  run([&] {
    for (const open_case& c : cases) {
      SCOPED_TRACE(c.name);
      messages.clear();
      const int id = block.host_open_pic(dir.file(c.name).c_str());
      if (c.width > 0)
        EXPECT_GE(id, 0);
      else
        EXPECT_EQ(id, -1);
      EXPECT_EQ(messages, c.told_anyone());
    }
    messages.clear();
    EXPECT_EQ(block.host_open_pic(nullptr), -1);
    EXPECT_EQ(get_app()->pictures.size(), 2u);
  });
  EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
}

// The File menu's first recent item (the newest), as its menu opens.
TMenuItem* newest_recent_item() {
  sgui::TKorvelPaintForm* w = get_active_main_form();
  TMenuItem* bar = w && w->Menu() ? w->Menu()->Items() : nullptr;
  for (int i = 0; bar && i < bar->Count(); ++i)
    for (int k = 0; k < bar->Items(i)->Count(); ++k)
      if (bar->Items(i)->Items(k)->Tag == cmd::file_recent) {
        bar->Items(i)->Click();
        return bar->Items(i)->Items(k);
      }
  return nullptr;
}

// The user is told: each name chosen in Open, and a recent file that was
// deleted since it was opened.
TEST_F(OpenAskedProgramTest, TheUserIsToldFromOpenAndTheRecentFiles) {
  run([&] {
    c_paint_app* app = get_app();
    for (const open_case& c : cases) {
      SCOPED_TRACE(c.name);
      messages.clear();
      test_hooks().file_dialog = [&](const file_dialog_call&, std::string& name, int&) {
        name = dir.file(c.name);
        return true;
      };
      const std::size_t before = app->pictures.size();
      execute_command(cmd::file_open);
      kvtest::pump();
      EXPECT_EQ(messages, c.told);
      EXPECT_EQ(app->pictures.size(), before + (c.width > 0 ? 1 : 0));
    }
    // fine.png was opened last: closed and deleted, then chosen from the
    // recent files.
    execute_command(cmd::file_close);
    kvtest::pump();
    std::filesystem::remove(dir.file("fine.png"));
    messages.clear();
    TMenuItem* recent = newest_recent_item();
    ASSERT_NE(recent, nullptr);
    EXPECT_NE(recent->Caption().find("fine.png"), std::string::npos) << recent->Caption();
    recent->Click();
    kvtest::pump();
    EXPECT_EQ(messages, std::vector<std::string>{open_error});
    EXPECT_EQ(app->pictures.size(), 1u);
  });
}

}  // namespace
