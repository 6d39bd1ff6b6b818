// The view commands through the application's entry: which ids the menu may
// offer in which state, and what each does to the active canvas view.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "app/app_impl.h"
#include "app/paint_app.h"
#include "app/views/rulers.h"
#include "app/views/view_commands.h"
#include "app/services/zoom_steps.h"
#include "base/settings/param_registry.h"
#include "base/services.h"
#include "base/settings/tool_params.h"
#include "brush/engine/brush_engine.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/pic.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/loop.h"
#include "platform/gui/vcl/forms.h"
#include "raster/tiles/services.h"
#include "canvas/canvas_host.h"
#include "canvas/canvas_view.h"
#include "canvas/view_handle.h"

namespace {

using namespace paint;

constexpr double pi = 3.141592653589793;

// The zoom steps of the application's list, as the program's entry answers.
struct zoom_list_host : c_canvas_host {
  // Passes the view's zoom request on to the application's step list, so the expected values in
  // the tests can come from the same functions.
  double zoom_step(double scale, bool larger) override {
    return larger ? get_larger_zoom(scale) : get_smaller_zoom(scale);
  }
};

class ViewCommandsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Application->Initialize(); }
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    // The hook reads now at each call, so a test moves time by assigning to the member.
    test_hooks().clock = [this] { return now; };
    registry = services.add(std::make_unique<c_param_registry>());
    registry->add_b_param(30004, "draw on hidden layers", false);
    config = services.add(std::make_unique<c_main_config>());
    engine = services.add(std::make_unique<BrushEngine>());
    // The base type is named explicitly so that the host is registered as c_canvas_host and not
    // under its own type.
    services.add<c_canvas_host>(std::make_unique<zoom_list_host>());
    app = add_app_services(services);
    app->create_app_impl();
    picture = new Pic(get_tile_mgr(), 64, 48);
    picture->set_current_layer(picture->layers->new_layer(0));
    app->add_picture(picture);
    app->open_view(picture, false);
    view = app->active_view->get_canvas_view();
    // The middle of the 64 x 48 picture at scale 1 and angle 0. This is the reset state from which
    // the enabled checks start.
    view->set_view(32, 24, 1.0, 0);
  }
  void TearDown() override {
    // The application goes first, while the engine is still there; its view writes ruler points
    // into that engine.
    services.remove<c_paint_app>();
    services.remove<BrushEngine>();
  }
  bool enabled(int id) { return is_view_command_enabled(view, id); }
  void run(int id) { view_execute_command(view, id); }
  // A message taken from the queue at the given clock: the commands read its
  // time as the time of the key that triggered them.
  void take_message_at(uint32_t time) {
    // The clock is set before the message is posted, so the message carries this time. Taking it
    // out of the queue makes it the latest message.
    now = time;
    PostMessageA(nullptr, WM_USER, 0, 0);
    MSG m;
    // A failing ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
  uint32_t now = 1000;
  c_services services;
  c_param_registry* registry = nullptr;
  c_main_config* config = nullptr;
  BrushEngine* engine = nullptr;
  c_paint_app* app = nullptr;
  Pic* picture = nullptr;
  CanvasView* view = nullptr;
};

TEST_F(ViewCommandsTest, WithoutAViewOnlyTheVanishingPointsAreOffered) {
  for (int id = 0x8B00; id <= 0x8B7F; ++id) {
    // Of the 128 ids in the range, these two groups of six are the ones offered without a view.
    const bool vanishing = (id >= 0x8B61 && id <= 0x8B66) || (id >= 0x8B71 && id <= 0x8B76);
    EXPECT_EQ(is_view_command_enabled(nullptr, id), vanishing) << std::hex << id;
  }
  view_execute_command(nullptr, 0x8B20);  // nothing to run on
}

TEST_F(ViewCommandsTest, EnabledStateFollowsTheView) {
  // At scale 1, angle 0 and the picture centre.
  struct row {
    int id;
    bool enabled;
  };
  // 0x8B11, 0x8B14 and 0x8B17 are off because the view is already centred, at scale 1 and
  // unturned. 0x8B23 waits for a second view and 0x8B25 for shown rulers, as the steps further
  // down prove.
  const std::vector<row> rows = {
      {0x8B01, true},  {0x8B03, false}, {0x8B05, false}, {0x8B11, false}, {0x8B12, true},  {0x8B13, true},
      {0x8B14, false}, {0x8B17, false}, {0x8B20, true},  {0x8B23, false}, {0x8B24, true},  {0x8B25, false},
      {0x8B30, true},  {0x8B38, true},  {0x8B48, true},  {0x8B50, true},  {0x8B53, true},  {0x8B61, true},
      {0x8B76, true},  {0x8B10, false}, {0x8B34, false}, {0x8B49, false}, {0x8B54, false}, {0x8B67, false},
  };
  for (const row& r : rows) EXPECT_EQ(enabled(r.id), r.enabled) << std::hex << r.id;

  // A mirrored view in that state still counts as reset.
  view->set_mirror_h(true);
  EXPECT_FALSE(enabled(0x8B11));
  view->set_view(32, 24, 2.0, 0);
  EXPECT_TRUE(enabled(0x8B11));
  EXPECT_TRUE(enabled(0x8B14));
  // One pixel off the centre is enough to make the reset available, even at scale 1 and angle 0.
  view->set_view(33, 24, 1.0, 0);
  EXPECT_TRUE(enabled(0x8B11));
  // The reset also clears the mirror, although a mirror alone does not enable it.
  run(0x8B11);
  EXPECT_FALSE(enabled(0x8B11));
  EXPECT_FALSE(view->mirror_h);
  EXPECT_EQ(view->center_x, 32);

  view->set_angle_radians(0.5, true);
  EXPECT_TRUE(enabled(0x8B17));
  run(0x8B17);
  EXPECT_EQ(view->angle, 0);

  toggle_rulers(picture);
  EXPECT_TRUE(enabled(0x8B25));

  app->open_view(picture, false);  // a second view
  EXPECT_TRUE(is_view_command_enabled(app->active_view->get_canvas_view(), 0x8B23));
}

TEST_F(ViewCommandsTest, ZoomInStopsAtTheLargestStepButTheWheelStillAsks) {
  run(0x8B12);
  EXPECT_EQ(view->scale, get_larger_zoom(1.0));
  run(0x8B13);
  // Compared exactly: a step in and a step out must land on the same list entry, without rounding
  // drift.
  EXPECT_EQ(view->scale, 1.0);
  view->set_view(32, 24, get_max_zoom(), 0);
  EXPECT_FALSE(enabled(0x8B12));
  EXPECT_FALSE(enabled(0x8B18));
  // The wheel does not go through the enabled check. At the top of the list the larger step is the
  // same value again, so the scale stays put.
  view->mouse_wheel(10, 10, 120);
  EXPECT_EQ(view->scale, get_max_zoom());
  view->set_view(32, 24, get_min_zoom(), 0);
  EXPECT_FALSE(enabled(0x8B13));
  EXPECT_TRUE(enabled(0x8B12));
}

TEST_F(ViewCommandsTest, RotationStepsTurnByFifteenDegreesAndSwapUnderOneMirror) {
  struct row {
    bool mirror_h, mirror_v;
    int id, expected_tenths;
  };
  // A single mirror reverses the sense of rotation, so 0x8B38 gives 150 instead of -150. With both
  // mirrors the two reversals cancel and it gives -150 again.
  const std::vector<row> rows = {
      {false, false, 0x8B38, -150}, {false, false, 0x8B39, 150}, {true, false, 0x8B38, 150},
      {true, false, 0x8B39, -150},  {false, true, 0x8B38, 150},  {true, true, 0x8B38, -150},
  };
  for (const row& r : rows) {
    view->set_mirror_h(r.mirror_h);
    view->set_mirror_v(r.mirror_v);
    // The mirrors and the angle are set afresh for each row, so no turn adds to the one before.
    view->set_angle_tenths(0, false);
    run(r.id);
    EXPECT_EQ(pic_view_get_angle_tenths(view), r.expected_tenths) << std::hex << r.id;
    // −150 tenths is shown as 345 degrees.
    const double degrees = view->angle * 180 / pi;
    EXPECT_NEAR(degrees, r.expected_tenths < 0 ? 345 : 15, 1e-9);
  }
}

TEST(RotationSteps, StepsWrapAtTheEndsOfTheRange) {
  struct row {
    int t, higher, lower;
  };
  // Steps go to the next multiple of 150 strictly beyond t: 10 goes up to 150 and down to 0. A
  // step that reaches the full turn of 3600 comes back with the opposite sign, so 3450 goes up to
  // -3600 and -3450 goes down to 3600, the same direction in both cases.
  const std::vector<row> rows = {
      {0, 150, -150}, {10, 150, 0}, {150, 300, 0}, {3440, 3450, 3300}, {3450, -3600, 3300},
      {3599, -3600, 3450}, {-150, 0, -300}, {-3450, -3300, 3600}, {-3500, -3450, 3600},
  };
  for (const row& r : rows) {
    EXPECT_EQ(next_higher_rotation_step(r.t), r.higher) << r.t;
    EXPECT_EQ(next_lower_rotation_step(r.t), r.lower) << r.t;
  }
}

TEST_F(ViewCommandsTest, CommandsActOnTheView) {
  run(0x8B20);
  EXPECT_TRUE(view->mirror_h);
  run(0x8B21);
  EXPECT_TRUE(view->mirror_v);
  // Both mirrors are switched off again, because a single one left on would reverse the rotation
  // sense.
  run(0x8B20);
  run(0x8B21);
  const bool aa = view->antialias;
  run(0x8B22);
  EXPECT_NE(view->antialias, aa);
  view->set_view(32, 24, 2.0, 0);
  run(0x8B14);
  EXPECT_EQ(view->scale, 1.0);
  run(0x8B40);
  // The angle is kept within one turn, so a step of -pi/16 from 0 reads as just under 2 pi.
  EXPECT_NEAR(view->angle, 2 * pi - pi / 16, 1e-9);  // the picture turns clockwise on screen
  run(0x8B41);
  EXPECT_NEAR(view->angle, 0, 1e-9);
  run(0x8B50);
  EXPECT_EQ(view->active_mode, &view->rot_center_mode);
  run(0x8B51);
  EXPECT_EQ(view->active_mode, &view->mirror_mode);
  // Drops the mode the last command started before the angle is set for the axis check.
  view->active_mode = nullptr;
  view->set_angle_radians(0.25, false);
  run(0x8B53);
  // The axis takes the negated view angle, here -0.25, which cancels the turn of the view.
  EXPECT_NEAR(view->mirror_mode.axis_angle, -view->angle, 1e-12);
  run(0x8B24);
  EXPECT_TRUE(picture->rulers_shown);
  run(0x8B24);
  EXPECT_FALSE(picture->rulers_shown);
}

TEST_F(ViewCommandsTest, VanishingPointsRoundTripAndMissingSlotsReadZero) {
  view->ruler_a = c_dpoint(10.5, 20.25);
  view->ruler_b = c_dpoint(-3, 40);
  // 0x8B7n stores the two points in slot n and 0x8B6n loads them, so 0x8B72 and 0x8B62 share the
  // vp2 keys.
  run(0x8B72);
  EXPECT_EQ(config->get_double("vp2_p1.x", -1), 10.5);
  EXPECT_EQ(config->get_double("vp2_p2.y", -1), 40);
  // Overwritten so that the values checked below can only come from the load.
  view->ruler_a = view->ruler_b = c_dpoint(1, 1);
  run(0x8B62);
  EXPECT_EQ(view->ruler_a.x, 10.5);
  EXPECT_EQ(view->ruler_a.y, 20.25);
  EXPECT_EQ(view->ruler_b.x, -3);
  EXPECT_EQ(view->ruler_b.y, 40);
  // A load must reach the brush engine as well as the view, since the engine holds its own copy of
  // the points.
  EXPECT_EQ(engine->ruler_x1, 10.5);
  EXPECT_EQ(engine->ruler_y2, 40);

  // The points still hold slot 2 here, so an empty slot must write zeros and not leave the old
  // values standing.
  run(0x8B66);  // never stored
  EXPECT_EQ(view->ruler_a.x, 0);
  EXPECT_EQ(view->ruler_a.y, 0);
  EXPECT_EQ(view->ruler_b.x, 0);
  EXPECT_EQ(view->ruler_b.y, 0);

  // A value that is no finite number counts as missing.
  config->set_string("vp3_p1.x", "nan");
  config->set_string("vp3_p1.y", "inf");
  // Coordinates fall back one by one: the 7 is kept although its y was never stored and the other
  // point is unusable.
  config->set_double("vp3_p2.x", 7);
  run(0x8B63);
  EXPECT_EQ(view->ruler_a.x, 0);
  EXPECT_EQ(view->ruler_a.y, 0);
  EXPECT_EQ(view->ruler_b.x, 7);
  EXPECT_EQ(view->ruler_b.y, 0);
  EXPECT_TRUE(std::isfinite(engine->ruler_x1));
}

TEST_F(ViewCommandsTest, ScrollingIgnoresMessagesOlderThanNinetyNineMilliseconds) {
  view->set_view(32, 24, 4.0, 0);
  const double x = view->center_x;
  take_message_at(5000);
  // The message stays at 5000 and only the clock moves: 5100 - 5000 = 100 is too old, 5099 - 5000
  // = 99 still scrolls. Both sides of the limit are tested with the same message.
  now = 5100;  // 100 ms behind
  run(0x8B30);
  EXPECT_EQ(view->center_x, x);
  now = 5099;
  run(0x8B30);
  EXPECT_LT(view->center_x, x);  // the view moves right: the canvas point at the middle lies further left
}

}  // namespace
