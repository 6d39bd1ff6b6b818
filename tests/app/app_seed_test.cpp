// The application seed: the services it adds and what the rest of the program
// reads through them, the listener lists and the window framework's host.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "app/app_access.h"
#include "app/services/cursors.h"
#include "app/dialog_ops.h"
#include "app/ports/navi_ui.h"
#include "app/paint_app.h"
#include "base/services.h"
#include "brush/ports/app_listener.h"
#include "brush/ports/color_mgr.h"
#include "picture/ports/mode_flags.h"
#include "picture/ports/paint_env.h"
#include "picture/pic.h"
#include "picture/edits/pic_set_cmd.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/forms.h"
#include "raster/tiles/services.h"
#include "sgui/app_message.h"
#include "sgui/modal_guard.h"
#include "sgui/sgui_host.h"
#include "tools/tool_data.h"

namespace {

using namespace paint;

// Each test gets an application of its own inside the fixture's service container. Members are
// destroyed in reverse order, so the services go while the temporary folder and the hooks still
// stand.
class AppSeedTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Set before the application is added, so its start-up already sees the temporary folder.
    test_hooks().program_folder = dir.path();
    app = add_app_services(services);
  }
  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
  c_services services;
  c_paint_app* app = nullptr;
};

TEST_F(AppSeedTest, BrushAndPictureCodeReadTheApplicationThroughTheServices) {
  EXPECT_EQ(get_app(), app);
  ASSERT_NE(get_mode_flags(), nullptr);
  EXPECT_FALSE(ui_language_english());
  // Black on white at start, the mask grey 255.
  EXPECT_EQ(get_select_color().r, 0);
  EXPECT_EQ(get_back_color().g, 255);
  EXPECT_EQ(get_layer_mask_color(), 255);
  EXPECT_FALSE(paint_color_is_transparent());

  set_select_color(Rgb(200, 100, 0));
  set_back_color(Rgb(0, 0, 100));
  set_layer_mask_color(77);  // a new mask grey ends transparent mode, so it goes first
  set_transparent_color(true);
  EXPECT_EQ(get_select_color().r, 200);
  EXPECT_EQ(get_back_color().b, 100);
  EXPECT_TRUE(is_transparent_color());
  EXPECT_TRUE(paint_color_is_transparent());
  EXPECT_EQ(get_layer_mask_color(), 77);
  // The mix table runs from the other colour (entry 0) to the current one.
  const c_mix_table& mix = get_mix_table();
  // Entries carry 8 fractional bits and mix other * (256 - i) + current * i. Red runs from 0 to
  // 200: entry 128 is 200 * 128 = 25600, which is 100 * 256, and entry 255 is 200 * 255 = 51000,
  // one step short of the full 51200.
  EXPECT_EQ(mix.entry[0].r, 0);
  EXPECT_EQ(mix.entry[0].b, 100 * 256);
  EXPECT_EQ(mix.entry[128].r, 100 * 256);
  EXPECT_EQ(mix.entry[255].r, (200 * 256 * 255) / 256);
  // No views yet.
  EXPECT_EQ(get_active_pic_view_ptr(), nullptr);
  EXPECT_EQ(get_active_pic(), nullptr);
}

// Writes each call down as text, so a comparison of logs checks the arguments, the order and the
// number of calls at once.
struct recording_listener : AppListener {
  std::vector<std::string> log;
  void current_picture_changed(CPicture* p) override { log.push_back(p ? "picture" : "no picture"); }
  void tool_changed(int id) override { log.push_back("tool " + std::to_string(id)); }
  void tool_mode_changed(int id, int kind) override {
    log.push_back("mode " + std::to_string(id) + "," + std::to_string(kind));
  }
  void ruler_enabled_changed(bool on) override { log.push_back(on ? "ruler on" : "ruler off"); }
  void ruler_changed() override { log.push_back("ruler"); }
};

// The list keeps duplicates: a is entered twice and hears each of the four notifications twice,
// which makes 8 entries, while b hears them once.
TEST_F(AppSeedTest, ApplicationListenersAreToldInOrderAndTwiceWhenAddedTwice) {
  recording_listener a, b;
  add_app_listener(&a);
  add_app_listener(&b);
  add_app_listener(&a);
  add_app_listener(nullptr);  // ignored
  // Setting the tool does two things: it stores the id in the shared tool data and tells the
  // listeners.
  app->set_tool(13);
  app->notify_tool_mode_changed(13, 1);
  app->notify_ruler_enabled(true);
  app->notify_ruler_changed();
  EXPECT_EQ(get_tool_data()->tool_id, 13);
  EXPECT_EQ(a.log, (std::vector<std::string>{"tool 13", "tool 13", "mode 13,1", "mode 13,1", "ruler on",
                                             "ruler on", "ruler", "ruler"}));
  EXPECT_EQ(b.log, (std::vector<std::string>{"tool 13", "mode 13,1", "ruler on", "ruler"}));
  // The listeners live on this test's stack and the list holds bare pointers, so both must be
  // taken out before the test ends. One call drops both entries of a, whose log then stays at 8.
  remove_app_listener(&a);  // every entry goes
  app->notify_ruler_changed();
  EXPECT_EQ(a.log.size(), 8u);
  EXPECT_EQ(b.log.back(), "ruler");
  remove_app_listener(&b);
}

TEST_F(AppSeedTest, EffectiveToolAndToolModes) {
  struct tool_case {
    int16_t tool, temp;
    int effective;
  };
  c_tool_data* t = get_tool_data();
  // A temporary tool of 0 leaves the chosen tool in force, and 11 or 1 replaces it outright. 40 is
  // resolved by the chosen tool instead: 2 gives 3, 5 gives 6, and 6 gives 3.
  for (const tool_case& k : {tool_case{2, 0, 2}, tool_case{5, 40, 6}, tool_case{2, 40, 3}, tool_case{6, 40, 3},
                             tool_case{13, 11, 11}, tool_case{5, 1, 1}}) {
    t->tool_id = k.tool;
    t->temp_tool_id = k.temp;
    EXPECT_EQ(get_current_tool_id(), k.effective) << k.tool << "/" << k.temp;
  }
  t->set_brush_shape_mode(4);
  struct mode_case {
    int tool, mode;
  };
  // Tools 2, 3, 5 and 6 answer the brush shape mode set just above, here 4. Tools 13, 15, 16 and
  // 17 have fixed modes of their own, and 33 and 1 have none and answer 0.
  for (const mode_case& k : {mode_case{2, 4}, mode_case{3, 4}, mode_case{5, 4}, mode_case{6, 4},
                             mode_case{13, lasso_mode}, mode_case{15, shape_mode}, mode_case{16, vector_mode},
                             mode_case{17, gradation_mode}, mode_case{33, 0}, mode_case{1, 0}})
    EXPECT_EQ(get_tool_mode(k.tool), k.mode) << k.tool;
}

// A plain TEST without the fixture, so no application has been added and the free functions must
// manage without one.
TEST(AppAccessWithoutApplication, AnswerTheirDefaults) {
  EXPECT_EQ(get_app(), nullptr);
  EXPECT_EQ(get_current_tool_id(), 0);
  EXPECT_EQ(get_brush_shape_mode(), 1);
  EXPECT_EQ(get_tool_mode(2), 1);
  // A message posted without an application is deleted unrun.
  struct counted : c_app_message {
    // The counts are reached through pointers because they have to outlive the message, which is
    // deleted before they are read.
    int* runs;
    int* deaths;
    counted(int* r, int* d) : runs(r), deaths(d) {}
    ~counted() override { ++*deaths; }
    void run() override { ++*runs; }
  };
  int runs = 0, deaths = 0;
  // Posting hands over ownership even when nobody can run the message, so the caller must not
  // delete it.
  post_app_message(new counted(&runs, &deaths));
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(deaths, 1);
  add_navi_ui(nullptr);
  on_view_transform_changed(nullptr);
  c_modal_topmost modal;  // nothing to tell
}

struct recording_navi : c_navi_ui {
  int transforms = 0, actives = 0;
  void view_transform_changed() override { ++transforms; }
  void active_view_changed() override { ++actives; }
};

// Registering twice counts each change twice, and one removal drops both entries, so the last
// transform leaves the count at 2. Setting a null active view is reported even though no view was
// active before.
TEST_F(AppSeedTest, NavigatorListenersHearTransformsAndActiveViewChanges) {
  recording_navi n;
  add_navi_ui(&n);
  add_navi_ui(&n);
  on_view_transform_changed(nullptr);
  app->set_active_view(nullptr);
  EXPECT_EQ(n.transforms, 2);
  EXPECT_EQ(n.actives, 2);
  remove_navi_ui(&n);
  on_view_transform_changed(nullptr);
  EXPECT_EQ(n.transforms, 2);
}

TEST_F(AppSeedTest, HostKeepsOneReceiverOfTypedKeys) {
  // Made-up addresses are enough here: the host stores the pointers, and the test only compares
  // them and never follows them.
  auto* slider = reinterpret_cast<sgui::TKVSlider*>(0x10);
  auto* s_slider_ = reinterpret_cast<c_key_input_receiver*>(0x20);
  set_key_input_slider(slider);
  EXPECT_EQ(app->key_input_slider, slider);
  // At most one of the two receivers is set at a time: choosing one kind clears the other,
  // whichever came first.
  set_key_input_s_slider(s_slider_);
  EXPECT_EQ(app->key_input_s_slider, s_slider_);
  EXPECT_EQ(app->key_input_slider, nullptr);
  set_key_input_slider(slider);
  EXPECT_EQ(app->key_input_s_slider, nullptr);
  set_key_input_slider(nullptr);
  EXPECT_EQ(app->key_input_slider, nullptr);
}

TEST_F(AppSeedTest, PictureCommandIsSetForTheScopeOnly) {
  Pic pic(get_tile_mgr(), 8, 8);
  {
    // The id is on the picture while the scope object lives, and its destructor takes it off
    // again.
    c_pic_set_cmd scope(&pic, 0x8324);
    EXPECT_EQ(pic.command_id, 0x8324);
  }
  EXPECT_EQ(pic.command_id, 0);
  pic.command_id = 7;
  { c_pic_set_cmd none(&pic, 0); }
  // A scope with id 0 must leave a command that is already set alone, both on entry and on exit.
  EXPECT_EQ(pic.command_id, 7);
  { c_pic_set_cmd no_picture(nullptr, 0x8324); }
}

TEST_F(AppSeedTest, StandInsReportCancelledOrNothingDone) {
  // 2 is the value of IDCANCEL, so callers take the answer as a dialog the user cancelled.
  EXPECT_EQ(show_brush_set_dialog(nullptr), 2);
  EXPECT_EQ(show_custom_brush_dialog(nullptr, "x"), 2);
}

TEST_F(AppSeedTest, CursorsLoadFromFilesWithTheLassoResourcesAsFallback) {
  Application->Initialize();
  // The folder exists but is empty, so no cursor can come from a file. Cursors 14 and 17 must then
  // come from the resources, while 18 has no such fallback and reads the same as the unassigned
  // index -9999.
  std::filesystem::create_directories(dir.file("cursor"));
  load_cursors();
  HCURSOR arrow = Screen->Cursors(crDefault);
  EXPECT_NE(Screen->Cursors(14), arrow);  // lasso_plus: the program's own cursor
  EXPECT_NE(Screen->Cursors(17), arrow);
  EXPECT_EQ(Screen->Cursors(18), Screen->Cursors(-9999));  // missing file: no cursor of its own
}

}  // namespace
