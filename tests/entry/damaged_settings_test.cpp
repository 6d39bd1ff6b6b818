// kv7 started over settings files that an edit, another desktop or a fault
// damaged: window sizes far beyond any screen or of nothing at all, windows
// stored where no screen is, and counts beyond what their controls offer. The
// program starts, shows its windows on the screen, usable, and stays small.
// Brush set files cut short, of another version or miscounted are told and
// kept; one that cannot be written at exit is told and the others written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/program_run.h"
#include "../support/test_util.h"
#include "app/keys/key_form.h"
#include "app/paint_app.h"
#include "app/windows/tool_box.h"
#include "app/windows/tool_form.h"
#include "base/settings/config_file.h"
#include "brush/record/brush.h"
#include "brush/record/brush_mgr.h"
#include "brush/record/brush_set.h"
#include "commands/execute_command.h"
#include "panels/brush/brush_set_ctrl.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/screen.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/menus.h"

namespace {

using namespace paint;

constexpr int kRecentItem = 0x8210;

// The resident size of this process in megabytes, from the kernel's status.
long resident_mb() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb / 1024;
    }
  return -1;
}

// The binary settings form: int32 version and count, then length-prefixed
// key and value strings, all little-endian.
std::string binary_settings(int32_t version, int32_t count,
                            const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  auto put = [&out](int32_t v) {
    for (int i = 0; i < 4; ++i) out += char(uint32_t(v) >> (8 * i));
  };
  put(version);
  put(count);
  for (const auto& [key, value] : pairs) {
    put(int32_t(key.size()));
    out += key;
    put(int32_t(value.size()));
    out += value;
  }
  return out;
}

// A brush set of two entries that says it holds three: the third ends in its
// key's length.
std::string cut_brush_set(int32_t version) {
  return binary_settings(version, 3, {{"brush[0].n100", "pen"}, {"name", "Mine"}}) + std::string("\x05\0", 2);
}

template <class T>
T* find_control(TWinControl* parent) {
  for (int i = 0; parent && i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (auto* t = dynamic_cast<T*>(c)) return t;
    if (T* t = find_control<T>(dynamic_cast<TWinControl*>(c))) return t;
  }
  return nullptr;
}

int count_tagged(TMenuItem* parent, int tag) {
  int n = 0;
  for (int i = 0; i < parent->Count(); ++i)
    n += (parent->Items(i)->Tag == tag ? 1 : 0) + count_tagged(parent->Items(i), tag);
  return n;
}

class DamagedSettingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    test_hooks().message_box = [](const message_box_call&) { return IDNO; };
    std::filesystem::create_directories(dir.file("config"));
  }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
};

// Sizes far beyond any screen in the layout, one window stored where no
// screen is: every window shows, on the screen, and the program stays small.
TEST_F(DamagedSettingsTest, HugeWindowSizesStartWithEveryWindowOnTheScreen) {
  kvtest::write_file(dir.file("config/layout.cfg"),
                     "brush_form.closed=0\r\nbrush_form.form_width=2147483647\r\n"
                     "navi_form.closed=0\r\nnavi_form.form_width=100000\r\nnavi_form.form_height=100000\r\n"
                     "layer_form.closed=0\r\nlayer_form.form_left=-50000\r\nlayer_form.form_top=70000\r\n"
                     "tool_box_form.form_width=2147483647\r\n"
                     "kvform[0].width=100000\r\nkvform[0].height=100000\r\n");
  const long before_mb = resident_mb();
  bool ran = false;
  const int exit_code = kvtest::run_program_with(program_start_hooks(), [&] {
    ran = true;
    const RECT screen = virtual_desktop();
    ASSERT_GT(screen.right, screen.left);
    // The brush window is as high as its open sections, whatever the layout
    // stores: its bottom is the panel's, not the store's.
    auto on_screen = [&](TForm* f, const char* what, bool stored_height = true) {
      SCOPED_TRACE(what);
      ASSERT_NE(f, nullptr);
      EXPECT_TRUE(f->Visible());
      EXPECT_GE(f->Left(), screen.left);
      EXPECT_GE(f->Top(), screen.top);
      EXPECT_LE(f->Left() + f->Width(), screen.right);
      if (stored_height) {
        EXPECT_LE(f->Top() + f->Height(), screen.bottom);
      }
    };
    c_paint_app* app = get_app();
    ASSERT_NE(app, nullptr);
    sgui::TKorvelPaintForm* main = get_active_main_form();
    on_screen(main, "the main window");
    // 100000 square: a window of the screen's size.
    EXPECT_EQ((std::vector<int>{main->Width(), main->Height()}),
              (std::vector<int>{int(screen.right - screen.left), int(screen.bottom - screen.top)}));
    on_screen(app->brush_form, "brush_form", false);
    EXPECT_EQ(app->brush_form->Width(), screen.right - screen.left);
    on_screen(app->navi_form, "navi_form");
    on_screen(app->layer_form, "layer_form, stored where no screen is");
    on_screen(app->tool_box_form, "the tool box");
    // A window as wide as the layout said would have cost gigabytes.
    EXPECT_LT(resident_mb() - before_mb, 250);
  });
  EXPECT_EQ(exit_code, 0);
  EXPECT_TRUE(ran);
}

// Sizes of nothing and places no screen has, as a damaged layout gives them:
// the main window keeps its menu bar and a canvas, and every window shows
// whole on the screen with room to be used.
TEST_F(DamagedSettingsTest, TinySizesAndLostPlacesStartWithUsableWindows) {
  kvtest::write_file(dir.file("config/layout.cfg"),
                     "kvform[0].left=-2147483648\r\nkvform[0].top=-2147483648\r\n"
                     "kvform[0].width=1\r\nkvform[0].height=1\r\n"
                     "brush_form.closed=0\r\nbrush_form.form_left=0\r\nbrush_form.form_top=0\r\n"
                     "brush_form.form_width=0\r\nbrush_form.form_height=0\r\n"
                     "layer_form.closed=0\r\nlayer_form.form_left=-2147483648\r\n"
                     "layer_form.form_top=-2147483648\r\nlayer_form.form_width=-2147483648\r\n"
                     "layer_form.form_height=-2147483648\r\n"
                     "color_form.closed=0\r\ncolor_form.form_left=-300\r\ncolor_form.form_top=-300\r\n"
                     "color_form.form_width=-20\r\ncolor_form.form_height=1\r\n"
                     "tool_box_form.form_left=-2147483648\r\ntool_box_form.form_width=0\r\n"
                     "key2_form.visible=1\r\nkey2_form.form_left=-2147483648\r\nkey2_form.form_width=0\r\n"
                     "key2_form.form_height=-1\r\n");
  bool ran = false;
  const int exit_code = kvtest::run_program_with(program_start_hooks(), [&] {
    ran = true;
    const RECT screen = virtual_desktop();
    auto usable = [&](TForm* f, const char* what, SIZE client, bool whole_height = true) {
      SCOPED_TRACE(what);
      ASSERT_NE(f, nullptr);
      EXPECT_TRUE(f->Visible());
      EXPECT_GE(f->ClientWidth(), client.cx);
      EXPECT_GE(f->ClientHeight(), client.cy);
      EXPECT_GE(f->Left(), screen.left);
      EXPECT_GE(f->Top(), screen.top);
      EXPECT_LE(f->Left() + f->Width(), screen.right);
      if (whole_height) {
        EXPECT_LE(f->Top() + f->Height(), screen.bottom);
      }
    };
    sgui::TKorvelPaintForm* main = get_active_main_form();
    // Its menu bar, whole above the client area, and a canvas in it beside
    // the docked panels.
    usable(main, "the main window", sgui::TKorvelPaintForm::kLeastCanvas);
    ASSERT_NE(main->Menu(), nullptr);
    execute_command(0x8205);
    TCUI* canvas = kvtest::active_canvas_window();
    ASSERT_NE(canvas, nullptr);
    EXPECT_GE(canvas->Width(), sgui::TKorvelPaintForm::kLeastCanvas.cx);
    EXPECT_GE(canvas->Height(), sgui::TKorvelPaintForm::kLeastCanvas.cy);

    c_paint_app* app = get_app();
    ASSERT_NE(app, nullptr);
    // The brush window is as high as its open sections, whatever the layout.
    usable(app->brush_form, "brush_form", TToolForm::kLeastClient, false);
    usable(app->layer_form, "layer_form", TToolForm::kLeastClient);
    usable(app->color_form, "color_form", TToolForm::kLeastClient);
    TToolBoxForm* box = app->tool_box_form;
    usable(box, "the tool box", SIZE{box->zoom_btn->Left() + box->zoom_btn->Width(), 0});
    usable(get_key_form(), "the key window", SIZE{273, 99});
  });
  EXPECT_EQ(exit_code, 0);
  EXPECT_TRUE(ran);
}

// Counts and control sizes far beyond what their controls offer: the program
// starts and shows its window, the File menu offers the preferences' most
// recent files, and the brush window's rows stay of a sane height.
TEST_F(DamagedSettingsTest, HugeCountsStartAndShowTheWindow) {
  kvtest::write_file(dir.file("config/kv.cfg"),
                     "r010253=20000000\r\nn10503=20000000\r\nn30540=20000000\r\nn30502=20000000\r\n");
  kvtest::write_file(dir.file("config/ui.cfg"), "slider_height=20000000\r\nslider_font_size=100000\r\n");
  kvtest::write_file(dir.file("config/layout.cfg"), "brush_form.closed=0\r\n");
  const long before_mb = resident_mb();
  bool ran = false;
  const int exit_code = kvtest::run_program_with(program_start_hooks(), [&] {
    ran = true;
    sgui::TKorvelPaintForm* main = get_active_main_form();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->Visible());
    ASSERT_NE(main->Menu(), nullptr);
    EXPECT_EQ(count_tagged(main->Menu()->Items(), kRecentItem), 20);
    c_paint_app* app = get_app();
    ASSERT_TRUE(app && app->brush_form);
    EXPECT_TRUE(app->brush_form->Visible());
    EXPECT_LT(resident_mb() - before_mb, 250);
  });
  EXPECT_EQ(exit_code, 0);
  EXPECT_TRUE(ran);
}

// Brush set files cut short, of another version, or whose count is below zero
// or short of the pairs they hold: each is told as the binary settings file
// is, its message and path on lines of their own, the sets keep what was read
// before the damage, and exit leaves the files as they were, for what they
// hold is not the user's to lose.
TEST_F(DamagedSettingsTest, DamagedBrushSetFilesAreToldAndLeftAsTheyWere) {
  std::filesystem::create_directories(dir.file("brush_set"));
  struct damaged {
    std::string file;
    std::string bytes;
    std::string set_name;    // what the set shows after the read
    std::string first_name;  // its first brush's name
  };
  const std::vector<damaged> cases = {
      {"config/brushset00.cfgb", cut_brush_set(1), "Mine", "pen"},
      {"config/brushset01.cfgb", cut_brush_set(2), "", ""},
      {"config/brushset02.cfgb", binary_settings(1, -1, {{"brush[0].n100", "pen"}, {"name", "Mine"}}), "", ""},
      {"config/brushset03.cfgb", binary_settings(1, 1, {{"brush[0].n100", "pen"}, {"name", "Mine"}}), "", "pen"},
      {"brush_set/extra.cfgb", cut_brush_set(1), "Mine", "pen"},
  };
  for (const damaged& c : cases) kvtest::write_file(dir.file(c.file), c.bytes);
  kvtest::write_file(dir.file("brush_set/extra.cfg"), "name=text\r\n");
  std::vector<std::string> told;
  test_hooks().message_box = [&told](const message_box_call& call) {
    told.push_back(call.text);
    return IDOK;
  };
  std::vector<c_brush_set*> read;
  bool ran = false;
  const int exit_code = kvtest::run_program_with(program_start_hooks(), [&] {
    ran = true;
    c_brush_mgr* brushes = get_brush_mgr();
    ASSERT_NE(brushes, nullptr);
    ASSERT_GE(brushes->brush_sets().size(), 4u);
    ASSERT_EQ(brushes->sample_sets().size(), 1u);
    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].file);
      const c_brush_set& set = i < 4 ? *brushes->brush_sets()[i] : *brushes->sample_sets()[0];
      EXPECT_EQ(set.name, cases[i].set_name);
      EXPECT_EQ(set.brushes[0]->name, cases[i].first_name);
    }
  });
  EXPECT_EQ(exit_code, 0);
  EXPECT_TRUE(ran);
  std::vector<std::string> expected;
  for (const damaged& c : cases) expected.push_back("読み込みエラー\n" + dir.file(c.file));
  EXPECT_EQ(told, expected);
  for (const damaged& c : cases) EXPECT_TRUE(kvtest::read_file(dir.file(c.file)) == c.bytes) << c.file;
}

// A set whose file cannot be written at exit (a folder stands at its name),
// with brushes kept in either form: it is told, "保存エラー" and the path on
// lines of their own, and every other set is still written.
TEST_F(DamagedSettingsTest, ABrushSetThatCannotBeWrittenIsToldAndTheOthersAreWritten) {
  struct form {
    const char* settings;   // kv.cfg
    const char* extension;  // of the set files
  };
  for (const form& f : {form{"", ".cfgb"}, form{"n30640=1\r\n", ".cfg"}}) {
    SCOPED_TRACE(f.extension);
    kvtest::temp_dir folder;
    test_hooks().program_folder = folder.path();
    std::filesystem::create_directories(folder.file("config"));
    kvtest::write_file(folder.file("config/kv.cfg"), f.settings);
    auto set_file = [&](int i) { return folder.file("config/brushset0" + std::to_string(i) + f.extension); };
    std::filesystem::create_directories(set_file(1));
    std::vector<std::string> told;
    test_hooks().message_box = [&told](const message_box_call& call) {
      told.push_back(call.text);
      return IDOK;
    };
    bool ran = false;
    const int exit_code = kvtest::run_program_with(program_start_hooks(), [&] {
      ran = true;
      ASSERT_NE(get_brush_mgr(), nullptr);
      EXPECT_EQ(get_brush_mgr()->brush_sets().size(), 10u);
    });
    EXPECT_EQ(exit_code, 0);
    EXPECT_TRUE(ran);
    EXPECT_EQ(told, std::vector<std::string>{"保存エラー\n" + set_file(1)});
    EXPECT_TRUE(std::filesystem::is_directory(set_file(1)));
    for (int i : {0, 2, 3, 9}) EXPECT_TRUE(std::filesystem::is_regular_file(set_file(i))) << i;
  }
}

// A set read from a damaged file and then changed by the user (a slot
// cleared in the brush set panel) is written at exit as it then stands.
TEST_F(DamagedSettingsTest, ABrushSetChangedAfterADamagedReadIsWritten) {
  const std::string cut = dir.file("config/brushset00.cfgb");
  kvtest::write_file(cut, cut_brush_set(1));
  kvtest::write_file(dir.file("config/layout.cfg"), "brush_set_form.closed=0\r\n");
  bool ran = false;
  const int exit_code = kvtest::run_program_with(program_start_hooks(), [&] {
    ran = true;
    c_paint_app* app = get_app();
    ASSERT_TRUE(app && app->brush_set_form);
    TBrushSet* column = find_control<TBrushSet>(app->brush_set_form);
    ASSERT_NE(column, nullptr);
    ASSERT_EQ(column->shown_set, get_brush_mgr()->brush_sets()[0].get());
    column->items[0]->LButtonDown(2, 2, 0);
    ASSERT_NE(column->delete_button, nullptr);
    column->delete_button->Click();
    EXPECT_EQ(column->shown_set->brushes[0]->name, "");
  });
  EXPECT_EQ(exit_code, 0);
  EXPECT_TRUE(ran);
  c_config_file written;
  ASSERT_TRUE(written.load_binary(cut));
  EXPECT_EQ(written.get_string("name", "?"), "Mine");
  EXPECT_EQ(written.get_string("brush[0].n100", "?"), "");
}

}  // namespace
