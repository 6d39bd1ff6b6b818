// The program's start and stop: the hidden main form builds the plug-in
// manager, the application (with its start-up), the cursors and the hooks in a
// fixed order and takes them down in another; the entry shows an exception
// that reaches it and returns 0; the message hook eats Alt and Alt+Space; the
// layer pick menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/program_run.h"
#include "../support/test_util.h"
#include "editions/edition_records.h"
#include "support/edition_scope.h"
#include "app/keys/key_form.h"
#include "app/main_form.h"
#include "entry/program.h"
#include "app/paint_app.h"
#include "base/settings/config_file.h"
#include "base/services.h"
#include "base/settings/tool_params.h"
#include "commands/config.h"
#include "commands/execute_command.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "picture/ports/pic_listener.h"
#include "platform/core/command_line.h"
#include "platform/core/errors.h"
#include "platform/core/sysinfo.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/gui_types.h"
#include "platform/gui/loop.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/menus.h"
#include "plugin_host/plugin_manager.h"
#include "raster/tiles/services.h"
#include "sgui/app_message.h"
#include "sgui/sgui_host.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/pages/kv_pages.h"
#include "sgui/ui_mgr.h"
#include "tools/key_state.h"
#include "tools/tool_data.h"
#include "canvas/canvas_window.h"
#include "canvas/view_handle.h"

namespace {

using namespace paint;

class AppStartTest : public ::testing::Test {
protected:
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    test_hooks().message_box = [](const message_box_call&) { return IDOK; };
    plugin_debug_flag = false;
    key_state = {};
    // Each test here is a fresh run of the program.
    kvtest::reset_program_loop();
  }
  void TearDown() override {
    set_command_line(1, args_kv7);
    plugin_debug_flag = false;
  }

  // Hooks that record every step, with the real settings owner and recording
  // stand-ins for the window manager and the script host.
  c_app_start recording_hooks() {
    c_app_start h = program_start_hooks();
    h.record = [this](const std::string& step) { steps.push_back(step); };
    h.create_ui_mgr = [this] { steps.push_back("(make windows)"); };
    h.destroy_ui_mgr = [this] { steps.push_back("(close windows)"); };
    h.create_script_host = [this] { steps.push_back("(run start-up script)"); };
    h.delete_script_host = [this] { steps.push_back("(stop scripts)"); };
    return h;
  }

  static constexpr const char* args_kv7[] = {"kv7"};
  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
  std::vector<std::string> steps;
};

TEST_F(AppStartTest, StartAndStopRunTheirStepsInOrder) {
  // A main settings file that names the start tool and a bitmap folder.
  std::filesystem::create_directories(dir.file("config"));
  kvtest::write_file(dir.file("config/kv.cfg"), "n10001=11\r\nbitmap_folder=/tips\r\n");
  std::vector<std::string> stop;
  {
    c_services services;
    auto* form = new TMainForm(nullptr, services, recording_hooks());
    form->AfterConstruction();
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "plug-in manager", "application",
                         // the application's start-up
                         "folder bitmaps", "config folder", "zoom list", "brush sizes", "recent files", "book list",
                         "settings", "document temporary files", "start sound", "blend libraries",
                         "file dialog filters", "tool state",
                         "colour manager", "brush manager", "tile managers", "temp files", "brush engine",
                         "key presets", "icons", "folder settings", "vector pressure window", "panel windows",
                         "timer", "start tool", "app impl", "key form", "ui manager",
                         "(make windows)", "script host",
                         "(run start-up script)",
                         // back in the main form
                         "cursors", "application hooks"}));
    c_paint_app* app = get_app();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(get_current_tool_id(), 11);
    EXPECT_EQ(app->bitmap_folder, "/tips");
    EXPECT_EQ(app->texture_folder, "/");
    // The folder pictures of the layer rows leave the row's white around the
    // folder: their background colour is not drawn.
    for (TBitmap* folder : {app->folder_open_bitmap, app->folder_close_bitmap}) {
      ASSERT_NE(folder, nullptr);
      TBitmap row;
      row.SetSize(16, 16);
      row.Canvas()->Draw(0, 0, folder);
      EXPECT_EQ(row.Canvas()->GetPixel(0, 0), clWhite);
      EXPECT_EQ(row.Canvas()->GetPixel(0, 3), folder->Canvas()->GetPixel(0, 3));
      EXPECT_NE(row.Canvas()->GetPixel(0, 3), clWhite);
    }
    EXPECT_NE(get_plugin_manager(), nullptr);
    EXPECT_NE(get_config(), nullptr);
    EXPECT_NE(get_tile_mgr(), nullptr);
    EXPECT_TRUE(Application->OnIdle);
    // The key window exists from start-up, hidden until the layout shows it.
    ASSERT_NE(get_key_form(), nullptr);
    EXPECT_FALSE(get_key_form()->Visible());
    get_key_form()->SetBounds(30, 40, 300, 130);

    steps.clear();
    app->set_tool(7);
    delete form;
    stop = steps;
    EXPECT_EQ(get_app(), nullptr);
    EXPECT_EQ(get_plugin_manager(), nullptr);
    EXPECT_EQ(get_config(), nullptr);
    EXPECT_FALSE(Application->OnIdle);
  }
  EXPECT_EQ(stop, (std::vector<std::string>{"delete application", "delete script host", "(stop scripts)",
                                            "destroy ui manager", "(close windows)", "delete timer",
                                            "store settings", "delete tool state", "key form placement",
                                            "delete panel windows",
                                            "release services",
                                            "blend libraries", "exit sound", "settings", "recent files",
                                            "delete plug-in manager"}));
  // The key window's place is the next start's.
  const std::string layout = kvtest::read_file(dir.file("config/layout.cfg"));
  EXPECT_NE(layout.find("key2_form.form_left=30\r\n"), std::string::npos);
  EXPECT_NE(layout.find("key2_form.visible=0\r\n"), std::string::npos);
  // The tool selected at exit is the next start's.
  const std::string kv = kvtest::read_file(dir.file("config/kv.cfg"));
  EXPECT_NE(kv.find("n10001=7\r\n"), std::string::npos);
  EXPECT_NE(kv.find("bitmap_folder=/tips\r\n"), std::string::npos);
}

// In the notebook edition the notebook opens after the windows and before
// the start-up script, which comes last of all.
TEST_F(AppStartTest, TheNotebookOpensBeforeTheStartUpScript) {
  kvtest::edition_scope as(edition_a_settings);
  {
    c_services services;
    auto* form = new TMainForm(nullptr, services, recording_hooks());
    form->AfterConstruction();
    const auto from = std::find(steps.begin(), steps.end(), "ui manager");
    ASSERT_NE(from, steps.end());
    EXPECT_EQ(std::vector<std::string>(from, steps.end()),
              (std::vector<std::string>{"ui manager", "(make windows)", "notebook", "script host",
                                        "(run start-up script)", "cursors", "application hooks"}));
    delete form;
  }
}

// Settings and autosaves killed while being written leave their temporary
// files; start-up removes those nothing has written to for a while, in the
// settings and autosave folders, and nothing else.
TEST_F(AppStartTest, StartUpRemovesStaleTemporaryFilesOfTheSettingsFolders) {
  for (const char* folder : {"config", "kvconfig", "auto_save", "pictures"})
    std::filesystem::create_directories(dir.file(folder));
  const auto hour_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  const std::string own_temp = "config/layout.cfg." + std::to_string(GetCurrentProcessId()) + "-1.kvtmp";
  struct planted {
    const char* path;
    bool old, removed;
  } const files[] = {
      {"config/kv.cfg.4711-2.kvtmp", true, true},
      {"config/brushset00.cfgb.4711-3.kvtmp", true, true},
      {"kvconfig/kvconfig.cfgb.80-1.kvtmp", true, true},
      {"auto_save/untitled.psd.4711-7.kvtmp", true, true},
      {"config/kv.cfg.kvtmp", true, true},  // as earlier versions named them
      {own_temp.c_str(), false, false},  // being written by a running kv7 (this one)
      {"config/notes.txt", true, false},
      {"pictures/picture.psd.kvtmp", true, false},  // no settings folder
  };
  for (const planted& f : files) {
    kvtest::write_file(dir.file(f.path), "partial");
    if (f.old) std::filesystem::last_write_time(dir.file(f.path), hour_ago);
  }
  {
    c_services services;
    auto* form = new TMainForm(nullptr, services, recording_hooks());
    form->AfterConstruction();
    for (const planted& f : files) EXPECT_EQ(std::filesystem::exists(dir.file(f.path)), !f.removed) << f.path;
    delete form;
  }
}

TEST_F(AppStartTest, OnlyTheExactDebugWordSetsThePluginDebugFlagBeforeTheManagerIsMade) {
  struct debug_case {
    const char* word;
    bool debug;
  };
  for (const debug_case& k : {debug_case{"debug_kv_plus", true}, debug_case{"DEBUG_KV_PLUS", false},
                              debug_case{"debug_kv_plus2", false}}) {
    SCOPED_TRACE(k.word);
    plugin_debug_flag = false;
    const char* args[] = {"kv7", k.word, "picture.png"};
    set_command_line(3, args);
    bool flag_when_made = !k.debug;
    c_app_start h = program_start_hooks();
    h.create_ui_mgr = nullptr;
    h.record = [&](const std::string& step) {
      if (step == "plug-in manager") flag_when_made = plugin_debug_flag;
    };
    c_services services;
    auto* form = new TMainForm(nullptr, services, h);
    form->AfterConstruction();
    EXPECT_EQ(flag_when_made, k.debug);
    ASSERT_NE(get_plugin_manager(), nullptr);
    EXPECT_EQ(get_plugin_manager()->options().debug, k.debug);
    delete form;
  }
}

TEST_F(AppStartTest, AnExceptionReachingTheEntryIsShownAndTheEntryReturnsZero) {
  struct thrown_case {
    const char* what;
    std::function<void()> raise;
    std::string shown;
  };
  const thrown_case cases[] = {
      {"class library", [] { throw Exception("broken settings"); }, "broken settings."},
      {"foreign", [] { throw 42; }, ""},
  };
  for (const thrown_case& k : cases) {
    SCOPED_TRACE(k.what);
    test_hooks().message_box_log.clear();
    c_app_start h;
    h.create_settings = [&](c_services&) { k.raise(); };
    EXPECT_EQ(run_program(h), 0);
    ASSERT_EQ(test_hooks().message_box_log.size(), 1u);
    EXPECT_EQ(test_hooks().message_box_log[0].text, k.shown);
    EXPECT_EQ(test_hooks().message_box_log[0].flags, unsigned(MB_OK | MB_ICONERROR));
    // Everything that start-up made is gone again.
    EXPECT_EQ(get_services(), nullptr);
    EXPECT_EQ(get_main_form(), nullptr);
  }
}

// Closes the active main window once the loop runs, as the user would, after
// noting what it showed.
class c_close_window0 : public c_app_message {
public:
  explicit c_close_window0(std::vector<std::string>& seen) : seen_(seen) {}
  void run() override {
    sgui::TKorvelPaintForm* w = get_active_main_form();
    if (!w) return;
    seen_.push_back("window " + std::to_string(w->window_index) + (w->Visible() ? " shown" : " hidden"));
    if (w->pages->FindPageTab(sgui::kStartPageId) >= 0) seen_.push_back("start page");
    w->Close();
  }

private:
  std::vector<std::string>& seen_;
};

TEST_F(AppStartTest, TheProgramShowsWindowZeroAndEndsWhenItCloses) {
  c_app_start h = program_start_hooks();
  h.create_ui_mgr = [make = h.create_ui_mgr, this] {
    make();
    post_app_message(new c_close_window0(steps));
  };
  EXPECT_EQ(run_program(h), 0);
  EXPECT_EQ(steps, (std::vector<std::string>{"window 0 shown", "start page"}));
  EXPECT_TRUE(test_hooks().message_box_log.empty());
  for (const char* name :
       {"config/kv.cfg", "config/layout.cfg", "config/config2.cfg", "config/recent_files.txt", "config/key2.dat"})
    EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
  // The window's close stored its layout: the start page is its first tab.
  c_config_file layout;
  layout.load_text(dir.file("config/layout.cfg"));
  EXPECT_EQ(layout.get_string("main_form[0].start", ""), "0");
  EXPECT_EQ(get_services(), nullptr);
  EXPECT_EQ(get_ui_mgr(), nullptr);
}

// The start page's "new picture" command, once the loop runs: the picture's
// view opens in a tab of window 0 with its canvas window placed in the page;
// closing the view (nothing to save) takes the tab away; then window 0 closes.
class c_new_picture_in_window0 : public c_app_message {
public:
  explicit c_new_picture_in_window0(std::vector<std::string>& seen) : seen_(seen) {}
  void run() override {
    execute_command(0x8205);
    c_paint_app* app = get_app();
    c_view* view = app->active_view;
    seen_.push_back("views " + std::to_string(app->views.size()));
    TCUI* window = view ? view->get_window() : nullptr;
    seen_.push_back(window && window->Parent() ? "canvas placed" : "canvas not placed");
    sgui::TKorvelPaintForm* w = get_active_main_form();
    seen_.push_back(w && get_main_form_view(w) == view ? "tab shows it" : "no tab shows it");
    close_active_view();
    seen_.push_back("views " + std::to_string(app->views.size()));
    if (w) w->Close();
  }

private:
  std::vector<std::string>& seen_;
};

TEST_F(AppStartTest, TheStartPagesNewPictureOpensInATabOfWindowZero) {
  c_app_start h = program_start_hooks();
  h.create_ui_mgr = [make = h.create_ui_mgr, this] {
    make();
    post_app_message(new c_new_picture_in_window0(steps));
  };
  EXPECT_EQ(run_program(h), 0);
  EXPECT_EQ(steps, (std::vector<std::string>{"views 1", "canvas placed", "tab shows it", "views 0"}));
  EXPECT_TRUE(test_hooks().message_box_log.empty());
  EXPECT_EQ(get_services(), nullptr);
}

TEST_F(AppStartTest, AltAndAltSpaceAreRoutedWithTheAltStateAndEaten) {
  c_services services;
  TMainForm form(nullptr, services);
  form.AfterConstruction();  // the application, which handles the keys
  struct key_case {
    UINT message;
    WPARAM key;
    bool eaten;
  };
  for (const key_case& k : {key_case{WM_SYSKEYDOWN, 0x12, true}, key_case{WM_SYSKEYDOWN, 0x20, true},
                            key_case{WM_SYSKEYDOWN, 'F', false}, key_case{WM_KEYDOWN, 0x12, false}}) {
    SCOPED_TRACE(std::to_string(k.message) + " " + std::to_string(k.key));
    key_state = {};
    MSG msg{};
    msg.message = k.message;
    msg.wParam = k.key;
    bool handled = false;
    form.on_app_message(msg, handled);
    EXPECT_EQ(handled, k.eaten);
    EXPECT_EQ(key_state.alt, k.eaten);
    EXPECT_FALSE(key_state.shift || key_state.ctrl);
  }
}

TEST_F(AppStartTest, ALayerMenuReplacesTheLastAndSelectsOnlyAnotherLayer) {
  c_services services;
  add_raster_services(services);
  TMainForm form(nullptr, services);
  Pic pic(get_tile_mgr(), 16, 16);
  Layer* a = pic.new_layer(0);
  Layer* b = pic.new_layer(1);
  Layer* c = pic.new_layer(2);
  a->name = "a";
  b->name = "b";
  c->name = "c";
  pic.set_current_layer(a);

  form.build_layer_menu({a, b});
  TPopupMenu* first = form.layer_menu;
  form.build_layer_menu({c, a});
  ASSERT_NE(form.layer_menu, first);
  ASSERT_EQ(form.layer_menu->Items()->Count(), 2);
  EXPECT_EQ(form.layer_menu->Items()->Items(0)->Caption(), "c");
  EXPECT_EQ(form.popup_layers, (std::vector<Layer*>{c, a}));

  struct recorder : PicListener {
    recorder() : PicListener("test") {}
    void current_layer_changed(Layer*, Layer*) override { ++told; }
    int told = 0;
  } listener;
  pic.add_listener(&listener);
  form.layer_menu->Items()->Items(1)->Click();  // a: already current
  EXPECT_EQ(pic.get_current_layer(), a);
  EXPECT_EQ(listener.told, 0);
  form.layer_menu->Items()->Items(0)->Click();  // c, by its index in this menu
  EXPECT_EQ(pic.get_current_layer(), c);
  EXPECT_EQ(listener.told, 1);
  pic.remove_listener(&listener);
}

}  // namespace
