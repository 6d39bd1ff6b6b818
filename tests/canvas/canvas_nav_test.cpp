// The navigation tools driven through the canvas window: each gesture is
// posted as the window system delivers it, with the millisecond clock under
// the test's control, so an event can be made to wait in the queue.
#include "canvas_test_util.h"

#include <cmath>

#include "platform/core/clock.h"
#include "platform/core/key_state.h"
#include "platform/core/test_hooks.h"
#include "tools/pen/tablet.h"
#include "tools/rotation_pivot.h"

namespace paint::test {
namespace {

constexpr double pi = M_PI;

// A pen whose next readings the test sets.
struct test_tablet : c_tablet {
  explicit test_tablet(HWND h) : c_tablet(h) {}
  void query_device() override {}
  void poll(int, int) override {
    pressure = next_pressure;
    azimuth = next_azimuth;
    altitude = next_altitude;
    if (report_position) add_point(next_screen.x, next_screen.y, next_pressure);
  }
  double next_pressure = 300;
  int32_t next_azimuth = 0, next_altitude = 600;
  bool report_position = false;  // queue a packet at next_screen on each poll
  POINT next_screen{0, 0};
};

// The view's angle as the nearest value in (−π, π].
double signed_angle(double a) { return a > pi ? a - 2 * pi : a; }

class CanvasNav : public canvas_fixture {
protected:
  void SetUp() override {
    canvas_fixture::SetUp();
    test_hooks().clock = [this] { return now; };
    clear_key_state();
    rotation_pivot = {1000000, 1000000};
    pivot_active = false;
    open_view();
  }
  void TearDown() override {
    clear_key_state();
    canvas_fixture::TearDown();
  }

  // A mouse event posted now and handled `wait` ms later.
  void deliver(QEvent::Type type, int x, int y, Qt::MouseButton b, Qt::MouseButtons held, uint32_t wait) {
    kvtest::mouse(hwnd(), type, x, y, b, held);
    now += wait;
    Application->ProcessMessages();
  }
  // A press a second after everything before (never a double click).
  void down(int x, int y, uint32_t wait = 0) {
    now += 1000;
    deliver(QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton, wait);
  }
  void to(int x, int y, uint32_t wait = 0) {
    deliver(QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton, wait);
  }
  void up(int x, int y, uint32_t wait = 0) {
    deliver(QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton, wait);
  }
  void start(double cx, double cy, double scale, double angle) {
    cv()->set_view(cx, cy, scale, angle);
    pump();
  }
  c_dpoint canvas_at(double x, double y) { return cv()->view_to_canvas(x, y); }
  test_tablet* use_test_tablet() {
    auto t = std::make_unique<test_tablet>(hwnd());
    test_tablet* raw = t.get();
    cv()->tablet = std::move(t);
    return raw;
  }

  uint32_t now = 100000;
};

#define EXPECT_POINT_NEAR(p, q) \
  do {                          \
    EXPECT_NEAR((p).x, (q).x, 1e-6); \
    EXPECT_NEAR((p).y, (q).y, 1e-6); \
  } while (0)

// The hand: a plain drag pans by the pointer's moves; Alt turns about the
// point where Alt took over, Muhenkan zooms there; the first event of each
// only places the anchor.
TEST_F(CanvasNav, HandPansRotatesAndZoomsByTheKeysDown) {
  use_tool(tool_hand);
  down(100, 90);
  EXPECT_TRUE(cv()->interactive);
  EXPECT_TRUE(cv()->view_dragging);
  to(110, 95);
  EXPECT_DOUBLE_EQ(cv()->center_x, 110);
  EXPECT_DOUBLE_EQ(cv()->center_y, 85);
  set_key_down(VK_MENU, true);
  to(120, 95);  // anchors the turn at (120, 95)
  EXPECT_DOUBLE_EQ(cv()->angle, 0);
  const c_dpoint under = canvas_at(120, 95);
  to(130, 95);
  // rotate_at turns the other way unless exactly one mirror flag is set.
  EXPECT_NEAR(signed_angle(cv()->angle), -10 * 0.005 * pi, 1e-9);
  EXPECT_POINT_NEAR(canvas_at(120, 95), under);
  set_key_down(VK_MENU, false);
  set_key_down(VK_NONCONVERT, true);
  to(140, 95);  // leaves rotating: the anchor of the zoom
  const double angle = cv()->angle;
  const c_dpoint zoom_under = canvas_at(140, 95);
  to(160, 95);
  EXPECT_NEAR(cv()->scale, std::pow(1.1, 2.0), 1e-12);
  EXPECT_POINT_NEAR(canvas_at(140, 95), zoom_under);
  EXPECT_EQ(cv()->angle, angle);
  up(160, 95);
  EXPECT_FALSE(cv()->interactive);
  EXPECT_FALSE(cv()->view_dragging);
}

// A message that waited in the queue is dropped: 99 ms of lag still counts
// for all three tools, 100 ms does not. The dropped event does not even move
// the remembered point, so the hand's next move covers both.
TEST_F(CanvasNav, StaleEventsAreDropped) {
  struct row {
    int tool;
    uint32_t wait;
    bool moved;
  } rows[] = {
      {tool_hand, 99, true},  {tool_hand, 100, false},  {tool_zoom, 99, true},
      {tool_zoom, 100, false}, {tool_rotate, 99, true}, {tool_rotate, 100, false},
  };
  for (const row& r : rows) {
    start(120, 90, 1, 0);
    use_tool(r.tool);
    POINT screen{200, 90};
    ClientToScreen(hwnd(), &screen);
    test_hooks().cursor_pos = [screen] { return screen; };
    down(170, 90);
    to(200, 40, r.wait);
    const bool moved = cv()->center_x != 120 || cv()->center_y != 90 || cv()->scale != 1 || cv()->angle != 0;
    EXPECT_EQ(moved, r.moved) << r.tool << " waited " << r.wait;
    up(200, 40);
  }
  start(120, 90, 1, 0);
  use_tool(tool_hand);
  down(100, 90);
  to(110, 90, 100);
  to(120, 92);
  EXPECT_DOUBLE_EQ(cv()->center_x, 100);
  EXPECT_DOUBLE_EQ(cv()->center_y, 88);
  up(120, 92);
}

// The zoom tool scales by the pointer's distance from the window centre
// against the press distance; pressed at the centre it never zooms.
TEST_F(CanvasNav, ZoomToolScalesByTheDistanceFromTheCentre) {
  use_tool(tool_zoom);
  POINT screen{220, 90};
  ClientToScreen(hwnd(), &screen);
  test_hooks().cursor_pos = [screen] { return screen; };
  const c_dpoint under = canvas_at(220, 90);
  down(170, 90);
  to(220, 90);
  EXPECT_DOUBLE_EQ(cv()->scale, 2);
  EXPECT_POINT_NEAR(canvas_at(220, 90), under);
  to(145, 90);
  EXPECT_DOUBLE_EQ(cv()->scale, 0.5);
  up(145, 90);

  start(120, 90, 1, 0);
  down(120, 90);
  to(200, 90);
  to(20, 150);
  up(20, 150);
  EXPECT_EQ(cv()->scale, 1);
  EXPECT_EQ(cv()->center_x, 120);
}

// Drag zoom: a click zooms one step in about the click; a dragged box fills
// the window along its longer side; a drag whose box has no height does
// nothing.
TEST_F(CanvasNav, DragZoomClickBoxAndFlatBox) {
  use_tool(tool_drag_zoom);
  const c_dpoint under = canvas_at(60, 50);
  down(60, 50);
  EXPECT_TRUE(cv()->busy);
  up(60, 50);
  EXPECT_DOUBLE_EQ(cv()->scale, 2);  // the test host's next step
  EXPECT_POINT_NEAR(canvas_at(60, 50), under);
  EXPECT_FALSE(cv()->busy);

  start(120, 90, 1, 0);
  down(60, 45);
  to(120, 75);
  to(180, 105);
  up(180, 105);
  EXPECT_DOUBLE_EQ(cv()->scale, 2);  // 240 / 120
  EXPECT_DOUBLE_EQ(cv()->center_x, 120);
  EXPECT_DOUBLE_EQ(cv()->center_y, 75);

  start(120, 90, 1, 0);
  down(60, 45);
  to(63, 45);
  to(65, 45);
  up(65, 45);
  EXPECT_EQ(cv()->scale, 1);
  EXPECT_EQ(cv()->center_x, 120);
  EXPECT_EQ(cv()->center_y, 90);
}

// The inverted frame of a drag zoom shows on the window while dragging; each
// drag removes the last one, and the release the one shown. (The tool's own
// routines are called here: a pointer move also repaints the brush outline's
// area around the pointer, which would cover part of the frame.)
TEST_F(CanvasNav, DragZoomFrameIsRemovedAgain) {
  use_tool(tool_drag_zoom);
  pump();
  cv()->tool_press(60, 45, 0);
  cv()->tool_drag(120, 75, 0);
  EXPECT_EQ(kvtest::pixel(hwnd(), 120, 70), RGB(0, 0, 0));
  cv()->tool_drag(180, 105, 0);
  EXPECT_TRUE(cv()->tools->band_drawn);
  EXPECT_EQ(kvtest::pixel(hwnd(), 60, 80), RGB(0, 0, 0)) << "the frame's left edge";
  EXPECT_EQ(kvtest::pixel(hwnd(), 120, 70), RGB(255, 255, 255)) << "the first frame";
  // Back to a flat box: the release zooms nothing and leaves no frame.
  cv()->tool_drag(90, 45, 0);
  cv()->tool_release(90, 45, 0);
  EXPECT_FALSE(cv()->tools->band_drawn);
  EXPECT_EQ(cv()->scale, 1);
  for (int x : {60, 89, 90, 180})
    for (int y : {45, 80, 105}) EXPECT_EQ(kvtest::pixel(hwnd(), x, y), RGB(255, 255, 255)) << x << "," << y;
}

TEST_F(CanvasNav, ZoomOutAndCentreAtPoint) {
  use_tool(tool_zoom_out);
  const c_dpoint under = canvas_at(50, 40);
  down(50, 40);
  up(50, 40);
  EXPECT_DOUBLE_EQ(cv()->scale, 0.5);
  EXPECT_POINT_NEAR(canvas_at(50, 40), under);
  start(120, 90, 2, 0.5);
  use_tool(tool_centre_view);
  const c_dpoint target = canvas_at(30, 150);
  down(30, 150);
  up(30, 150);
  EXPECT_POINT_NEAR(c_dpoint(cv()->center_x, cv()->center_y), target);
  EXPECT_EQ(cv()->scale, 2);
  EXPECT_DOUBLE_EQ(cv()->angle, 0.5);
}

// A rotate-tool click straightens the view: no movement at all, or under
// 430 ms and under 5 pixels. A slower or longer one keeps its turn.
TEST_F(CanvasNav, RotateClickStraightensTheView) {
  struct row {
    uint32_t held;
    int moved;
    bool straightened;
  } rows[] = {{2000, 0, true}, {100, 1, true}, {429, 4, true}, {430, 1, false}, {100, 5, false}};
  use_tool(tool_rotate);
  for (const row& r : rows) {
    start(120, 90, 1, 0.5);
    down(200, 150);
    EXPECT_TRUE(cv()->interactive);
    if (r.moved) to(200, 150 + r.moved);
    now += r.held;
    up(200, 150 + r.moved);
    EXPECT_EQ(cv()->angle == 0, r.straightened) << r.held << " ms, " << r.moved << " px";
    EXPECT_FALSE(cv()->interactive);
  }
}

// While the pen is near, the rotate tool measures the gesture by the pen's
// own packets: a pen that travelled 20 pixels makes no click, whatever the
// mouse messages said.
TEST_F(CanvasNav, ThePensPathDecidesTheClickWhileItIsNear) {
  test_tablet* pen = use_test_tablet();
  pen->report_position = true;
  use_tool(tool_rotate);
  for (bool near : {false, true}) {
    start(120, 90, 1, 0.5);
    cv()->pen_in_proximity = near;
    down(200, 150);
    POINT p{200, 170};
    ClientToScreen(hwnd(), &p);
    pen->next_screen = p;
    to(200, 151);
    up(200, 151, 100);
    EXPECT_EQ(cv()->angle == 0, !near) << "pen near " << near;
  }
  cv()->pen_in_proximity = false;
}

// The rotate tool follows the pointer's turn about the window centre; with
// Shift it holds the angle until the turn comes within π/4 + 0.001 of the
// next quarter, then jumps there; exactly one mirror flag turns it the other
// way.
TEST_F(CanvasNav, RotateFollowsThePointerAndShiftSnapsToQuarters) {
  use_tool(tool_rotate);
  for (bool mirrored : {false, true}) {
    start(120, 90, 1, 0);
    cv()->set_mirror_h(mirrored);
    down(220, 90);
    to(212, 51);  // up and to the right of the centre
    const double turn = std::atan2(90.0 - 51, 212 - 120.0);
    EXPECT_NEAR(signed_angle(cv()->angle), mirrored ? -turn : turn, 1e-9);
    up(212, 51);
  }
  cv()->set_mirror_h(false);
  // A window large enough for integer points whose directions lie a few
  // ten-thousandths of a radian either side of the snap reach.
  view->window->SetBounds(0, 0, 1700, 1640);
  pump();
  ASSERT_EQ(cv()->client_width, 1700);
  const int cx = 850, cy = 820;
  start(120, 90, 1, 0);
  // Shift held before the press, as the program hears it: the rotate tool
  // stays the tool and snaps.
  hold_key(16, true);
  down(cx + 800, cy);
  // Turns of 0.3, π/4 and π/4 + 0.000625 (atan(801 / 800)): all held at 0,
  // measured from the press point each time.
  for (auto [x, y] : {std::pair{cx + 800, cy - 247}, std::pair{cx + 800, cy - 800}, std::pair{cx + 800, cy - 801}}) {
    to(x, y);
    EXPECT_EQ(cv()->angle, 0) << y;
  }
  to(cx + 800, cy - 802);  // π/4 + 0.00125: the jump
  EXPECT_NEAR(cv()->angle, pi / 2, 1e-12);
  // The next turn counts from the jump's pointer: 0.784 more stays at π/2.
  to(cx, cy - 800);
  EXPECT_NEAR(cv()->angle, pi / 2, 1e-12);
  hold_key(16, false);
  up(cx, cy - 800);
}

// Rotation about the pressed point: the release point is the foot, the press
// point swings to straight above it. A click straightens the view about the
// clicked point.
TEST_F(CanvasNav, RotateAboutThePressedPoint) {
  struct row {
    int px, py, rx, ry;
    double angle;  // after, from 0.4
  } rows[] = {
      {120, 120, 120, 60, 0.4 + pi},  // dragged straight up: half a turn
      {120, 60, 120, 120, 0.4},       // straight down: unchanged
      {100, 100, 102, 103, 0},        // a click: straight
  };
  use_tool(tool_rotate_at_point);
  for (const row& r : rows) {
    start(120, 90, 1, 0.4);
    const c_dpoint pressed = canvas_at(r.px, r.py);
    down(r.px, r.py);
    up(r.rx, r.ry);
    EXPECT_NEAR(cv()->angle, r.angle, 1e-9) << r.px << "," << r.py;
    EXPECT_POINT_NEAR(canvas_at(r.px, r.py), pressed);
  }
}

TEST_F(CanvasNav, PenZoomScaleCountsAltitudeSteps) {
  EXPECT_DOUBLE_EQ(pen_zoom_scale(1, 600, 600, 1), 1);
  double s = 1;
  for (int i = 0; i < 10; ++i) s *= 1.01;
  EXPECT_DOUBLE_EQ(pen_zoom_scale(1, 600, 590, 1), s);
  s = 2;
  for (int i = 0; i < 10; ++i) s *= 1 / 1.01;
  EXPECT_DOUBLE_EQ(pen_zoom_scale(2, 590, 600, 1), s);
  EXPECT_DOUBLE_EQ(pen_zoom_scale(1, 600, 599, 0.5), 1.005);
}

// Pen-zoom taps fit the picture to 0.8 of the window (tool 22 also
// straightens it); held 220 ms (tool 21) or 250 ms (tool 22) they keep the
// view.
TEST_F(CanvasNav, PenZoomTapsFitThePicture) {
  struct row {
    int tool;
    uint32_t held;
    bool fits;
    double angle;
  } rows[] = {
      {tool_tilt_zoom, 219, true, 0.3},  {tool_tilt_zoom, 220, false, 0.3},
      {tool_scale_rotate, 249, true, 0}, {tool_scale_rotate, 250, false, 0.3},
  };
  use_test_tablet();
  for (const row& r : rows) {
    use_tool(r.tool);
    start(40, 30, 2, 0.3);
    down(100, 100);
    now += r.held;
    up(100, 100);
    EXPECT_DOUBLE_EQ(cv()->scale, r.fits ? 0.8 : 2) << r.tool << " " << r.held;
    EXPECT_DOUBLE_EQ(cv()->center_x, r.fits ? 120 : 40);
    EXPECT_DOUBLE_EQ(cv()->center_y, r.fits ? 90 : 30);
    EXPECT_DOUBLE_EQ(cv()->angle, r.angle);
    EXPECT_FALSE(cv()->interactive);
  }
}

// Tool 21: lowering the pen zooms in about it; a jump of more than 10 pixels
// starts counting afresh and only moves the picture with the pen.
TEST_F(CanvasNav, PenZoomFollowsAltitudeAndRestartsAfterAJump) {
  test_tablet* pen = use_test_tablet();
  use_tool(tool_tilt_zoom);
  pen->next_altitude = 600;
  down(100, 100);
  const c_dpoint under = canvas_at(100, 100);
  pen->next_altitude = 590;
  to(100, 100);
  EXPECT_DOUBLE_EQ(cv()->scale, pen_zoom_scale(1, 600, 590, 1));
  EXPECT_POINT_NEAR(canvas_at(100, 100), under);
  const double scale = cv()->scale;
  pen->next_altitude = 580;
  to(106, 106);  // 12 pixels: the zoom of this event is lost
  EXPECT_DOUBLE_EQ(cv()->scale, scale);
  EXPECT_POINT_NEAR(canvas_at(106, 106), under);
  pen->next_altitude = 570;
  pen->next_pressure = 150;
  to(106, 106);
  EXPECT_DOUBLE_EQ(cv()->scale, pen_zoom_scale(scale, 580, 570, 0.5));
  up(106, 106);
}

// Tool 20 turns by the pen's azimuth change times the pressure, about the
// pen; its first drag only settles the azimuth. mirror_h alone reverses it,
// for tool 22 too, which zooms as tool 21 does unless the pressure is at its
// lightest.
TEST_F(CanvasNav, PenTiltTurnsAboutThePen) {
  test_tablet* pen = use_test_tablet();
  struct row {
    int tool;
    bool mirror_h, mirror_v;
    double pressure;
    double turn;   // from 1.0
    double scale;  // from 1
  } rows[] = {
      {tool_tilt_rotate, false, false, 300, -0.2 * pi, 1},
      {tool_tilt_rotate, true, false, 300, 0.2 * pi, 1},
      {tool_tilt_rotate, false, true, 150, -0.1 * pi, 1},
      {tool_scale_rotate, false, false, 300, -0.2 * pi, pen_zoom_scale(1, 600, 595, 1)},
      {tool_scale_rotate, true, false, 300, 0.2 * pi, pen_zoom_scale(1, 600, 595, 1)},
      {tool_scale_rotate, false, false, 10, -75 * 2 * pi * 20 / 750 / 300, 1},
  };
  for (const row& r : rows) {
    use_tool(r.tool);
    start(120, 90, 1, 1.0);
    cv()->set_mirror_h(r.mirror_h);
    cv()->set_mirror_v(r.mirror_v);
    pen->next_azimuth = 100;
    pen->next_altitude = 600;
    pen->next_pressure = r.pressure;
    down(150, 70);
    const c_dpoint under = canvas_at(150, 70);
    pen->next_azimuth = 140;
    if (r.tool == tool_tilt_rotate) {
      to(150, 70);  // settles the azimuth at 140
      EXPECT_DOUBLE_EQ(cv()->angle, 1.0);
      pen->next_azimuth = 215;
    } else {
      pen->next_azimuth = 175;
      pen->next_altitude = 595;
    }
    to(150, 70);
    EXPECT_NEAR(cv()->angle, 1.0 + r.turn, 1e-9) << r.tool << " mirror " << r.mirror_h << r.mirror_v;
    EXPECT_NEAR(cv()->scale, r.scale, 1e-12);
    EXPECT_POINT_NEAR(canvas_at(150, 70), under);
    now += 1000;
    up(150, 70);
  }
  cv()->set_mirror_h(false);
  cv()->set_mirror_v(false);
  // A quick tap of tool 20 straightens the view about the pen.
  use_tool(tool_tilt_rotate);
  start(120, 90, 1, 1.0);
  const c_dpoint under = canvas_at(60, 40);
  down(60, 40);
  up(60, 40, 100);
  EXPECT_EQ(cv()->angle, 0);
  EXPECT_POINT_NEAR(canvas_at(60, 40), under);
}

// Tool 26: the first press puts the pivot at the window centre; with Alt the
// picture turns and scales about the pivot as if pinched, without Alt it
// pans and the pivot travels with it; the release leaves the pivot at the
// release point. Exactly one mirror flag turns it the other way.
TEST_F(CanvasNav, PivotToolPinchesAboutThePivot) {
  use_tool(tool_pivot_rotate);
  for (bool mirrored : {false, true}) {
    rotation_pivot = {1000000, 1000000};
    start(120, 90, 1, 0);
    cv()->set_mirror_v(mirrored);
    const c_dpoint under_pivot = canvas_at(120, 90);
    down(170, 90);
    // After the press: the window taking the focus squares the modifier keys
    // with the (offscreen) keyboard.
    set_key_down(VK_MENU, true);
    EXPECT_TRUE(pivot_active);
    EXPECT_TRUE(pivot_was_reset);
    EXPECT_EQ(rotation_pivot.x, 120);
    EXPECT_EQ(rotation_pivot.y, 90);
    to(120, 40);  // a quarter turn about the pivot
    EXPECT_NEAR(cv()->angle, mirrored ? 3 * pi / 2 : pi / 2, 1e-9);
    EXPECT_DOUBLE_EQ(cv()->scale, 1);
    EXPECT_POINT_NEAR(canvas_at(120, 90), under_pivot);
    to(220, 90);  // back to the press direction, twice as far
    EXPECT_NEAR(cv()->angle, 0, 1e-9);
    EXPECT_DOUBLE_EQ(cv()->scale, 2);
    EXPECT_POINT_NEAR(canvas_at(120, 90), under_pivot);
    EXPECT_EQ(cv()->overlay_path, nullptr);  // no line to a pivot placed just now
    up(220, 90);
    EXPECT_FALSE(pivot_active);
    EXPECT_EQ(rotation_pivot.x, 220);
    EXPECT_FALSE(cv()->interactive);
    set_key_down(VK_MENU, false);
    cv()->set_mirror_v(false);
  }
  // Without Alt: a pan that carries the pivot; the line to it shows.
  start(120, 90, 1, 0);
  rotation_pivot = {100, 50};
  const c_dpoint grabbed = canvas_at(170, 90), under_pivot = canvas_at(100, 50);
  down(170, 90);
  EXPECT_FALSE(pivot_was_reset);
  to(180, 100);
  EXPECT_POINT_NEAR(canvas_at(180, 100), grabbed);
  EXPECT_POINT_NEAR(rotation_pivot, c_dpoint(110, 60));
  EXPECT_POINT_NEAR(canvas_at(110, 60), under_pivot);
  ASSERT_NE(cv()->overlay_path, nullptr);
  up(180, 100);
  EXPECT_EQ(cv()->overlay_path, nullptr);
}

// The multi-touch style hand: the first Space drag pans (the pivot was
// unset), a second drag with Space still held turns and zooms about where
// the first one ended, and a release without Space forgets the pivot.
TEST_F(CanvasNav, MultiTouchHandPansThenPinchesAboutTheLastRelease) {
  registry->set_param_bool(30550, true);
  use_tool(tool_hand);
  set_key_down(VK_SPACE, true);
  down(100, 90);
  to(130, 90);
  EXPECT_DOUBLE_EQ(cv()->center_x, 90);
  EXPECT_DOUBLE_EQ(cv()->angle, 0);
  up(130, 90);
  EXPECT_EQ(rotation_pivot.x, 130);
  EXPECT_EQ(rotation_pivot.y, 90);
  const c_dpoint under_pivot = canvas_at(130, 90);
  down(180, 90);
  to(130, 40);
  EXPECT_NEAR(cv()->angle, pi / 2, 1e-9);
  EXPECT_POINT_NEAR(canvas_at(130, 90), under_pivot);
  to(230, 90);
  EXPECT_DOUBLE_EQ(cv()->scale, 2);
  EXPECT_POINT_NEAR(canvas_at(130, 90), under_pivot);
  set_key_down(VK_SPACE, false);
  up(230, 90);
  EXPECT_TRUE(is_pivot_unset());
  registry->set_param_bool(30550, false);
}

}  // namespace
}  // namespace paint::test
