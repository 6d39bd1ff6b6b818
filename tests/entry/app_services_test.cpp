// The application's small services and what it keeps across runs: the step
// lists, size texts and file names, the panel windows by command, the
// listeners, the colour the brush engine paints with, sounds, the recent files
// and the folder settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "app/app_access.h"
#include "app/app_impl.h"
#include "app/services/color_mgr.h"
#include "app/services/cursors.h"
#include "app/services/brush_size_steps.h"
#include "app/paint_app.h"
#include "app/windows/tool_form.h"
#include "app/services/size_text.h"
#include "app/services/sounds.h"
#include "app/services/zoom_steps.h"
#include "base/settings/config_file.h"
#include "base/settings/param_registry.h"
#include "base/settings/tool_params.h"
#include "brush/ports/color_mgr.h"
#include "base/services.h"
#include "base/text/string_list.h"
#include "brush/ports/app_listener.h"
#include "brush/engine/brush_engine.h"
#include "commands/config.h"
#include "platform/core/errors.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/cursor.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/gui_types.h"
#include "platform/gui/vcl/dialogs.h"
#include "support/source_tree.h"

namespace {

using namespace paint;

// Fixture for the small services. Each test gets its own temporary folder as the program folder,
// so settings, sounds and cursors come from files the test planted there or from defaults. Tests
// that need the settings go through start(); tests that only need the application object call
// add_app_services() themselves.
class AppServicesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Must be set before the application starts, because start-up already reads the config folder
    // below it.
    test_hooks().program_folder = dir.path();
    // Every message box is answered with OK at once, so no test waits for a user.
    test_hooks().message_box = [](const message_box_call&) { return IDOK; };
  }
  // A full start (settings included) in the test's program folder.
  c_paint_app* start(c_services& services) {
    // Only the settings step is supplied; the other hooks keep their defaults.
    c_app_start h;
    h.create_settings = [](c_services& s) { add_config_services(s); };
    return start_app(services, h);
  }
  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
};

TEST_F(AppServicesTest, StepListsSizeTextsAndFileNames) {
  c_services services;
  start(services);
  struct step_case {
    const char* what;
    double got, expected;
  };
  // A size close to a list step counts as that step. 10.0005 is taken as 10, so the next smaller
  // brush is 8 and not 10; 1.0009 is taken as 1 and goes up to 2. At either end of a list the
  // value comes back unchanged, as with 0.125 and 350.
  for (const step_case& k : {
           step_case{"larger zoom of 1", get_larger_zoom(1), 2},
           step_case{"smaller zoom of the smallest", get_smaller_zoom(0.125), 0.125},
           step_case{"0.50004 counts as 0.5", get_smaller_zoom(0.50004), 0.3333},
           step_case{"smaller brush of 10.0005", get_smaller_brush_size(10.0005), 8.0},
           step_case{"larger brush of the largest", get_larger_brush_size(350), 350},
           step_case{"larger brush of 1.0009", get_larger_brush_size(1.0009), 2.0},
       })
    EXPECT_DOUBLE_EQ(k.got, k.expected) << k.what;

  struct size_case {
    const char* text;
    bool ok;
    int w, h, r;  // what the outputs hold after the call (they start at 1, 2, 3)
  };
  // Numbers are taken in the order they stand, whatever is around them: "B5 (182 x 257)" gives 5,
  // 182 and 257. Two numbers are enough, and the third output then keeps its value. With a single
  // number, as in "A4", the call fails and writes nothing.
  for (const size_case& k : {size_case{"1920 x 1080 x 350dpi", true, 1920, 1080, 350},
                             size_case{"640 x 480", true, 640, 480, 3}, size_case{"A4", false, 1, 2, 3},
                             size_case{"B5 (182 x 257)", true, 5, 182, 257}, size_case{"", false, 1, 2, 3}}) {
    int w = 1, h = 2, r = 3;
    EXPECT_EQ(parse_size_text(k.text, w, h, r), k.ok) << k.text;
    EXPECT_EQ(std::vector<int>({w, h, r}), std::vector<int>({k.w, k.h, k.r})) << k.text;
  }
  int w = 1, h = 2, r = 3;
  // 123456789012 does not fit an int. The conversion throws before any output is written, so the
  // caller's values survive the exception.
  EXPECT_THROW(parse_size_text("123456789012 x 5", w, h, r), EConvertError);
  EXPECT_EQ(std::vector<int>({w, h, r}), std::vector<int>({1, 2, 3}));

  // The text is cut at its last dot, so "a.b.c" keeps "a.b"; without a dot it comes back whole.
  for (auto [text, expected] : std::vector<std::pair<std::string, std::string>>{
           {"C:\\my.folder\\pic", "C:\\my"}, {"/a/b/pic.psd", "/a/b/pic"}, {"pic", "pic"}, {"a.b.c", "a.b"}})
    EXPECT_EQ(remove_file_ext(text), expected) << text;
}

TEST_F(AppServicesTest, PanelWindowsByTheirWindowMenuCommand) {
  c_services services;
  c_paint_app* app = add_app_services(services);
  TToolForm* forms[20];
  // Each slot holds its own address, which is non-null and differs from the others, so the lookup
  // can be checked by comparing pointers without building a window.
  for (TToolForm*& f : forms) f = reinterpret_cast<TToolForm*>(&f);  // distinct stand-ins, never used as forms
  app->brush_form = forms[0];
  app->layer_form = forms[1];
  app->color_form = forms[2];
  app->navi_form = forms[3];
  app->brush_set_form = forms[4];
  app->tool_option_form = forms[5];
  app->lview_form = forms[6];
  // custom_forms 0 to 4 take forms 7 to 11, and plus_forms 0 to 2 take forms 12 to 14; the
  // expected indices below rest on this.
  for (int i = 0; i < 5; ++i) app->custom_forms[i] = forms[7 + i];
  for (int i = 0; i < 3; ++i) app->plus_forms[i] = forms[12 + i];
  app->panel1_form = forms[15];
  app->panel2_form = forms[16];
  struct form_case {
    int id;
    TToolForm* expected;
  };
  // 0x8D11 to 0x8D14 reach custom_forms 1 to 4, so 0x8D14 is forms[11], while 0x8D10 gives null.
  // 0x8D90 to 0x8D92 reach the three plus_forms, and 0x8D93, one past them, gives null like the
  // other commands without a window.
  for (const form_case& k : {form_case{0x8D01, forms[0]}, form_case{0x8D02, forms[1]}, form_case{0x8D03, forms[2]},
                             form_case{0x8D04, forms[3]}, form_case{0x8D07, forms[4]}, form_case{0x8D08, forms[5]},
                             form_case{0x8D0A, nullptr}, form_case{0x8D11, forms[8]}, form_case{0x8D14, forms[11]},
                             form_case{0x8D28, forms[6]}, form_case{0x8D90, forms[12]},
                             form_case{0x8D1B, forms[15]}, form_case{0x8D1C, forms[16]},
                             form_case{0x8D92, forms[14]}, form_case{0x8D10, nullptr}, form_case{0x8D05, nullptr},
                             form_case{0x8D93, nullptr}, form_case{0, nullptr}})
    EXPECT_EQ(app->get_panel_form(k.id), k.expected) << std::hex << k.id;
  app->brush_form = app->layer_form = app->color_form = app->navi_form = app->brush_set_form = nullptr;
  app->tool_option_form = app->lview_form = app->panel1_form = app->panel2_form = nullptr;
  for (TToolForm*& f : app->custom_forms) f = nullptr;
  for (TToolForm*& f : app->plus_forms) f = nullptr;
}

// Keeps the arguments in call order, so a test can see both how often and with what a listener was
// told.
struct counting_listener : AppListener {
  void tool_changed(int id) override { tools.push_back(id); }
  void ruler_enabled_changed(bool on) override { rulers.push_back(on); }
  std::vector<int> tools;
  std::vector<bool> rulers;
};

TEST_F(AppServicesTest, ListenersAddedTwiceAreToldTwiceAndRemovedAtOnce) {
  counting_listener l;
  // Had this call registered the listener, the tool change below would be recorded three times.
  add_app_listener(&l);  // no application: nothing
  c_services services;
  c_paint_app* app = add_app_services(services);
  add_app_listener(&l);
  add_app_listener(&l);
  add_app_listener(nullptr);
  app->set_tool(3);
  // The ruler state is a number, but listeners hear only on or off: 2 reaches them as true, while
  // the getter still answers 2.
  set_ruler_enabled(2);
  EXPECT_EQ(l.tools, (std::vector<int>{3, 3}));
  EXPECT_EQ(l.rulers, (std::vector<bool>{true, true}));
  EXPECT_EQ(get_ruler_enabled(), 2);
  // One removal drops both registrations; the next tool change leaves the record at two entries.
  remove_app_listener(&l);
  app->set_tool(4);
  set_ruler_enabled(0);
  EXPECT_EQ(l.tools.size(), 2u);
  EXPECT_EQ(get_ruler_enabled(), 0);
  // The views take the tool's cursor: the eraser's.
  app->set_tool(3);
  EXPECT_EQ(app->current_cursor, 5);
}

TEST_F(AppServicesTest, TheBrushEnginePaintsWithTheCurrentSlotOnly) {
  c_services services;
  c_paint_app* app = start(services);
  ASSERT_NE(app->app_impl, nullptr);
  BrushEngine* engine = get_brush_engine();
  ASSERT_NE(engine, nullptr);
  // At start the engine has the current colour, black.
  EXPECT_EQ(engine->engine_color()[2], 0);
  // The colour manager tells the application's follower; the other slot
  // leaves the engine alone, the current slot and a slot switch reach it.
  set_back_color(Rgb(200, 100, 50));
  EXPECT_EQ(engine->engine_color()[2], 0);
  // The engine holds blue at index 0 and red at index 2, each shifted up by 8 bits: red 10 becomes
  // 2560 and blue 30 becomes 7680.
  set_select_color(Rgb(10, 20, 30));
  EXPECT_EQ(engine->engine_color()[2], 10 << 8);
  EXPECT_EQ(engine->engine_color()[0], 30 << 8);
  // Slot 1 holds the back colour set earlier, so the switch alone brings 200, 100, 50 to the
  // engine.
  get_app_color_mgr()->set_color_index(1);
  EXPECT_EQ(engine->engine_color()[2], 200 << 8);
  EXPECT_EQ(engine->engine_color()[0], 50 << 8);
  EXPECT_EQ(app_impl_pic_listener(app->app_impl.get())->name, "app_impl");
  EXPECT_EQ(app_impl_pic_listener(nullptr), nullptr);
  // The caller owns the device context and must delete it.
  HDC dc = app->create_compatible_dc();
  EXPECT_NE(dc, nullptr);
  DeleteDC(dc);
}

TEST_F(AppServicesTest, SoundsPlayFromTheSoundFolderOnlyWhenItIsSet) {
  std::vector<std::pair<std::string, bool>> played;
  // Installed before the start, so that a start sound would be recorded too.
  test_hooks().sound_sink = [&](std::string_view path, bool sync) { played.emplace_back(std::string(path), sync); };
  c_services services;
  start(services);
  EXPECT_TRUE(played.empty());  // no start sound: the folder is empty by default
  // The parameter's value and the variable it points to are both written, so the two agree.
  get_param_registry()->find_s_param(30440)->value = "wav";
  *get_param_registry()->find_s_param(30440)->target = "wav";
  play_sound("click");
  play_sound_sync("korvelpaintsyuryou");
  ASSERT_EQ(played.size(), 2u);
  // The path is the program folder, the sound folder, the name and ".wav"; the flag tells the
  // waiting call from the other.
  EXPECT_EQ(played[0], std::make_pair(dir.path() + "/wav/click.wav", false));
  EXPECT_EQ(played[1], std::make_pair(dir.path() + "/wav/korvelpaintsyuryou.wav", true));
}

TEST_F(AppServicesTest, RecentFilesAndFolderSettingsComeBackAtTheNextStart) {
  std::filesystem::create_directories(dir.file("config"));
  std::string twelve;
  // Two more entries than the saved list keeps.
  for (int i = 1; i <= 12; ++i) twelve += "/pics/" + std::to_string(i) + ".kvi\r\n";
  kvtest::write_file(dir.file("config/recent_files.txt"), twelve);
  {
    c_services services;
    c_paint_app* app = start(services);
    // Loading does not shorten the list; the cut to ten shows in the file written when the
    // application goes.
    EXPECT_EQ(app->recent_files->count(), 12);
    EXPECT_EQ(app->book_list, nullptr);
    app->bitmap_folder = "/my tips";
    app->texture_folder = "/paper";
    // As the main form does: the application goes first, then what it made.
    services.remove<c_paint_app>();
  }
  std::string newest;
  // The end of the list is the newest, so entries 1 and 2 are dropped and 3 to 12 stay in order.
  for (int i = 3; i <= 12; ++i) newest += "/pics/" + std::to_string(i) + ".kvi\r\n";
  EXPECT_EQ(kvtest::read_file(dir.file("config/recent_files.txt")), newest);

  // The book list exists only when this file does; the first start had none and left the pointer
  // null.
  kvtest::write_file(dir.file("config/books.txt"), "book01\r\n");
  c_services services;
  c_paint_app* app = start(services);
  EXPECT_EQ(app->bitmap_folder, "/my tips");
  EXPECT_EQ(app->texture_folder, "/paper");
  ASSERT_NE(app->book_list, nullptr);
  EXPECT_EQ(app->book_list->get(0), "book01");
  EXPECT_EQ(app->recent_files->count(), 10);
}

TEST_F(AppServicesTest, ABrushSizeFileReplacesTheDefaults) {
  std::filesystem::create_directories(dir.file("config"));
  // The empty line is skipped and adds no size, so 3 and 7.5 are neighbours and 7.5 is the
  // largest.
  kvtest::write_file(dir.file("config/brush_size.txt"), "3\r\n\r\n7.5\r\n");
  c_services services;
  start(services);
  EXPECT_EQ(get_larger_brush_size(3), 7.5);
  EXPECT_EQ(get_smaller_brush_size(7.5), 3);
  EXPECT_EQ(get_larger_brush_size(7.5), 7.5);
}

TEST_F(AppServicesTest, AccessorsAnswerTheirDefaultsWithoutTheApplication) {
  EXPECT_EQ(get_zoom_list(), nullptr);
  EXPECT_EQ(get_brush_size_list(), nullptr);
  EXPECT_EQ(get_pic_current_layer(nullptr), nullptr);
  EXPECT_EQ(get_select_color_or_black().r, 0);
  EXPECT_EQ(active_pic(), nullptr);
  c_services services;
  c_paint_app* app = start(services);
  EXPECT_EQ(get_zoom_list(), app->zoom_list.get());
  // No brush_size.txt is planted here, so this is the length of the default list.
  EXPECT_EQ(get_brush_size_list()->count(), 28);
  set_select_color(Rgb(9, 8, 7));
  EXPECT_EQ(get_select_color_or_black().b, 7);
}

TEST_F(AppServicesTest, AChosenTempFolderIsStoredForTheNextStart) {
  bool answer = false;
  // The hook captures answer by reference, so changing it later turns the same dialog from
  // cancelled to accepted. It fills in a name either way, which shows that a cancelled dialog's
  // name is ignored.
  test_hooks().file_dialog = [&](const file_dialog_call&, std::string& name, int&) {
    name = "/scratch/pages/any.tmp";
    return answer;
  };
  c_services services;
  start(services);
  choose_temp_dir();  // cancelled
  // The fallback "none" comes back, so nothing was stored under the key.
  EXPECT_EQ(get_config_file()->get_string("temp_dir", "none"), "none");
  answer = true;
  choose_temp_dir();
  // Only the folder of the chosen file is kept; "any.tmp" is cut off.
  EXPECT_EQ(get_config_file()->get_string("temp_dir", "none"), "/scratch/pages");
  ASSERT_EQ(test_hooks().file_dialog_log.size(), 2u);
  EXPECT_EQ(test_hooks().file_dialog_log[0].filter, "すべてのﾌｧｲﾙ|*.*;");
}

TEST_F(AppServicesTest, TheShippedCursorsLoadUnderEveryNumber) {
  std::filesystem::copy(kvtest::source_dir() + "/resources/cursor", dir.file("cursor"));
  load_cursors();
  // What the screen answers for a number that was never loaded; a cursor that failed to load would
  // compare equal to it.
  const HCURSOR unset = Screen->Cursors(-9999);
  for (int number = 1; number <= 19; ++number) {
    const HCURSOR c = Screen->Cursors(number);
    EXPECT_NE(c, unset) << number;
    // Starts at -1, so the check for 0 or more passes only if a hot spot was really written.
    int hot_x = -1, w = 0;
    if (number < 14 || number > 17) {  // drawn files; 14 to 17 are built in
      ASSERT_TRUE(cursor_info(c, &hot_x, nullptr, &w, nullptr)) << number;
      EXPECT_EQ(w, 32) << number;
      EXPECT_GE(hot_x, 0) << number;
    }
  }
}

}  // namespace
