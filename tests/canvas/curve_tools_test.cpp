// The curve command and the click-built shapes (curve, polyline, Bézier,
// quadrilateral, polygon, curve ruler), driven by mouse input synthesised on
// an offscreen canvas window (window pixels equal canvas pixels). The brush's
// straight pieces are recorded by a spy brush type, so the pressures the
// commit strokes with can be read back.
#include "canvas_test_util.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "brush/engine/brush_engine_source.h"
#include "brush/types/bt_normal.h"
#include "picture/layer_image.h"
#include "picture/vector/pen_points.h"
#include "picture/vector/pic_path.h"
#include "picture/vec_object.h"
#include "picture/vector/vec_path.h"
#include "base/dib/dib.h"
#include "raster/surface/paper.h"
#include "canvas/tools/m_bezier.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/controls.h"
#include "tools/pen/tablet.h"

namespace paint::test {
namespace {

// Tests how clicks, drags and keys build a pending shape in pic->work_sub_path, and what a commit
// turns it into: brush pieces, a selection, a fill, a vector object or an input path. Mouse
// helpers go through the window, while direct calls on tools() reach a single handler. The fixture
// puts its spy first in the engine's brush list, so a test reads pressures from spy->pieces and
// effects from pixels and the undo stack. Mode variables are saved in SetUp and restored in
// TearDown, and tests put key_state back right after the input that needs it. Derived fixtures add
// a hand-driven clock, a vector layer or the image-fitted mode.
struct piece {
  double x0, y0, p0, x1, y1, p1;
};

// The normal brush, remembering every straight piece it walks.
struct piece_spy : c_bt_normal {
  // Grows until a test clears it, so a test that commits several shapes must empty it between
  // them.
  std::vector<piece> pieces;
  // Records first and then forwards to the normal brush, so the same stroke can be checked by
  // pressure and by pixels. The t0 and t1 arguments are passed on but not kept.
  bool draw_line_segment(double x0, double y0, double p0, double x1, double y1, double p1, double t0,
                         double t1) override {
    pieces.push_back({x0, y0, p0, x1, y1, p1});
    return c_bt_normal::draw_line_segment(x0, y0, p0, x1, y1, p1, t0, t1);
  }
};

// Integer arithmetic: 4096 * 50 / 100 = 2048. The end taper 0.01 * base is therefore 20.48, and a
// middle anchor of weight 0.5 gives 1024.
constexpr double base = 4096 * 50 / 100;  // the shape pressure at its default, 50

class CurveTools : public canvas_fixture {
protected:
  // The base SetUp has to run first, because the engine, registry and picture used below come from
  // it. The view is opened before the brush tool is chosen.
  void SetUp() override {
    canvas_fixture::SetUp();
    // TearDown reads these by position: index 0 is shape_mode, index 1 is vector_mode.
    saved_modes = {shape_mode, vector_mode};
    spy = new piece_spy;
    spy->engine = engine;
    engine->brush_types.insert(0, spy);  // found first for type 1; the engine owns it
    registry->set_param_bool(10602, false);
    open_view();
    use_tool(tool_brush);
  }
  // The modes are put back before the base teardown, so a test that leaves them changed does not
  // affect the next one.
  void TearDown() override {
    shape_mode = saved_modes[0], vector_mode = saved_modes[1];
    canvas_fixture::TearDown();
  }
  // Press and release at the same point with no move between, so the click carries no drag that
  // could pull a handle or shift an anchor.
  void click(int x, int y) {
    press(x, y);
    release(x, y);
  }
  void brush_shape(int mode) { tool_data->brush_shape_mode = mode; }
  // Key code 13 is Enter, which commits the pending shape.
  void enter() { cv()->key_down(13); }
  c_ctools* tools() { return cv()->tools.get(); }
  // Returns -1 without a work sub path and 0 for one that exists but is empty. ModifierClicks
  // relies on that difference.
  int anchors() { return pic->work_sub_path ? pic->work_sub_path->items.size() : -1; }
  // Does not check for a missing sub path or a bad index, so assert anchors() before calling it.
  const c_path_item* item(int i) { return pic->work_sub_path->items[i]; }
  bool painted(int x, int y) { return alpha_at(x, y) > 0; }
  // The pressure of the recorded piece whose start lies nearest to (x, y).
  double pressure_near(double x, double y) {
    // The huge starting distance lets the first piece win, and the strict comparison below keeps
    // the earlier of two equally near pieces. Without pieces the result is -1, which no expected
    // pressure equals. Only starts are compared, so the very end of a stroke has to be read from
    // pieces.back().p1.
    double best = 1e300, p = -1;
    for (const piece& s : spy->pieces) {
      const double d = std::hypot(s.x0 - x, s.y0 - y);
      if (d < best) best = d, p = s.p0;
    }
    return p;
  }
  double max_pressure() {
    double m = 0;
    // Both ends count, since a peak may lie at the end of a piece. With nothing recorded the
    // result is 0.
    for (const piece& s : spy->pieces) m = std::max({m, s.p0, s.p1});
    return m;
  }
  // The vector tool's curve fill of a triangle: the layer's only object.
  c_vec_object* vector_curve() {
    use_tool(tool_vector);
    vector_mode = 6;
    // The handlers are called directly, without releases. The triangle has its flat edge on top at
    // y = 40 and its tip at (90, 130), which the pixel checks of the callers depend on.
    for (auto [x, y] : {std::pair{40, 40}, {140, 40}, {90, 130}}) tools()->vec_curve_press(x, y, 0);
    tools()->curve_key(13);
    // Any other object count gives null, so callers must assert the result before using it.
    if (layer->image->objects.size() != 1) return nullptr;
    c_vec_object* object = layer->image->objects[0];
    return object;
  }
  // These three values are what a finished, dropped or cleared shape must leave behind: no sub
  // path, command id 0 and no command object.
  void expect_nothing_pending() {
    EXPECT_EQ(pic->work_sub_path, nullptr);
    EXPECT_EQ(pic->command_id, 0);
    EXPECT_EQ(pic->command_object, nullptr);
  }

  // Owned by the engine's brush list once SetUp has inserted it, so the fixture does not delete
  // it.
  piece_spy* spy = nullptr;
  std::vector<int> saved_modes;
};

// --- the commit ---------------------------------------------------------------

TEST_F(CurveTools, CommitTapersTheStrokeToTheEnds) {
  // Clicks in brush shape mode 4 run as command 36004, which is checked below.
  brush_shape(4);
  struct row {
    std::vector<std::pair<int, int>> clicks;
    double peak;  // the largest pressure drawn
    std::pair<int, int> peak_at;
  };
  // With two anchors both are ends, so the whole line stays at 20.48. With three, the pressure
  // climbs to 0.5 * 2048 = 1024 at (80, 100) and falls again.
  const row table[] = {
      {{{40, 50}, {120, 50}}, 0.01 * base, {40, 50}},           // both ends at the taper
      {{{40, 50}, {80, 100}, {120, 50}}, 0.5 * base, {80, 100}},  // up to the middle anchor's weight
  };
  for (const row& r : table) {
    SCOPED_TRACE(r.clicks.size());
    // The rows share one spy, so pieces of the previous row would spoil front() and the maximum.
    spy->pieces.clear();
    // Counted before the clicks: the single added record then covers the clicks and the commit
    // together.
    const size_t records = pic->undo_stack.size();
    for (auto [x, y] : r.clicks) click(x, y);
    EXPECT_EQ(anchors(), int(r.clicks.size()));
    EXPECT_EQ(pic->command_id, 36004);
    EXPECT_TRUE(spy->pieces.empty()) << "nothing is drawn before the commit";
    enter();
    expect_nothing_pending();
    EXPECT_EQ(pic->undo_stack.size(), records + 1);
    ASSERT_FALSE(spy->pieces.empty());
    EXPECT_DOUBLE_EQ(spy->pieces.front().p0, 0.01 * base);
    EXPECT_DOUBLE_EQ(spy->pieces.back().p1, 0.01 * base);
    EXPECT_NEAR(max_pressure(), r.peak, 1e-9);
    // Ties the peak to its place; the maximum alone would also pass with the pressure at the wrong
    // anchor.
    EXPECT_NEAR(pressure_near(r.peak_at.first, r.peak_at.second), r.peak, 1e-9);
  }
}

TEST_F(CurveTools, CommitWithOneAnchorOnlyDropsIt) {
  brush_shape(4);
  // One anchor has no segment to stroke, so Enter must end the command without leaving an undo
  // record behind.
  const size_t records = pic->undo_stack.size();
  click(60, 60);
  EXPECT_EQ(anchors(), 1);
  enter();
  expect_nothing_pending();
  EXPECT_TRUE(spy->pieces.empty());
  EXPECT_EQ(pic->undo_stack.size(), records);
}

TEST_F(CurveTools, VectorLayerRecordsTheTaperedPath) {
  layer->vector_layer = true;
  brush_shape(4);
  struct row {
    int clicks;
    // Anchor pressure and the three samples of every item, in base units.
    std::vector<std::vector<double>> want;
  };
  // Samples lie at the quarters of the segment after an anchor. With three clicks they rise 0.25,
  // 0.5, 0.75 toward the middle anchor at 1, then fall 0.75, 0.5, 0.25. The last item has no
  // segment after it and keeps 1, 1, 1. In base units 0.25 is 512.
  const row table[] = {
      {2, {{0.01, 0.25, 0.5, 0.75}, {0.01, 1, 1, 1}}},
      {3, {{0.01, 0.25, 0.5, 0.75}, {1, 0.75, 0.5, 0.25}, {0.01, 1, 1, 1}}},
  };
  for (const row& r : table) {
    SCOPED_TRACE(r.clicks);
    // The count before the commit is also the index at which the new stroke is appended.
    const int strokes = layer->pen_strokes.size();
    // Gives (40, 50), (80, 70) and, in the second row, (120, 50). The zigzag keeps three anchors
    // from lying on one line.
    for (int i = 0; i < r.clicks; ++i) tools()->curve_press(40 + 40 * i, 50 + 20 * (i % 2), 0);
    tools()->curve_key(13);
    ASSERT_EQ(layer->pen_strokes.size(), strokes + 1);
    const c_pen_points* stroke = layer->pen_strokes[strokes];
    ASSERT_NE(stroke->path, nullptr);
    ASSERT_EQ(stroke->path->items.size(), r.clicks);
    for (int i = 0; i < r.clicks; ++i) {
      const vec::c_path_item* v = stroke->path->items[i];
      EXPECT_DOUBLE_EQ(v->anchor_pressure, r.want[i][0] * base) << i;
      // Column 0 of a want row is the anchor pressure, so sample k is found in column k + 1.
      for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(v->pressure_samples[k], r.want[i][k + 1] * base) << i;
    }
    EXPECT_GT(stroke->points.size(), 2) << "the points follow the path";
    ASSERT_FALSE(host->pressure_targets.empty());
    EXPECT_EQ(host->pressure_targets.back(), stroke) << "the new stroke goes to the pressure editor";
    expect_nothing_pending();
  }
}

TEST_F(CurveTools, PendingCurveSurvivesItsFamilyAndCommitsBeforeAStroke) {
  brush_shape(4);
  click(30, 40);
  click(60, 40);
  click(90, 40);
  // Switching between these ids with the same command object must not commit the curve. The list
  // ends with 36004, so the curve is back under its own id before the stroke begins.
  for (int id : {36003, 36007, 36004}) {
    pic->set_command(id, &tools()->curve_command);
    EXPECT_EQ(anchors(), 3) << id;
  }
  // Two records are expected after the drag: one for the curve it forces to commit and one for the
  // stroke itself.
  const size_t records = pic->undo_stack.size();
  brush_shape(1);
  drag(60, 100, 60, 150);  // a freehand stroke
  expect_nothing_pending();
  ASSERT_EQ(pic->undo_stack.size(), records + 2);
  EXPECT_TRUE(painted(60, 40));
  EXPECT_TRUE(painted(60, 130));
  // A single undo removes the stroke and leaves the curve at y = 40, which shows that the curve
  // was recorded before it.
  pic->undo();  // the stroke came last
  EXPECT_TRUE(painted(60, 40));
  EXPECT_FALSE(painted(60, 130));
}

TEST_F(CurveTools, ModifierClicks) {
  brush_shape(4);
  // Ctrl+Shift without vector strokes: the command and an empty work sub path.
  key_state.ctrl = key_state.shift = true;
  tools()->curve_press(50, 50, 0);
  key_state.ctrl = key_state.shift = false;
  EXPECT_EQ(pic->command_id, 36004);
  EXPECT_EQ(anchors(), 0);
  // Alt on a one-anchor curve appends.
  click(50, 50);
  // With one anchor there is no segment to edit, so Alt must add a point rather than pick the
  // existing one.
  key_state.alt = true;
  tools()->curve_press(100, 60, 0);
  key_state.alt = false;
  ASSERT_EQ(anchors(), 2);
  EXPECT_DOUBLE_EQ(item(1)->anchor.x, 100);
  // Alt with two anchors picks the nearer and moves it with the drag.
  key_state.alt = true;
  // (98, 62) is about 3 pixels from the anchor at (100, 60) and about 50 from the one at (50, 50),
  // so index 1 is picked.
  tools()->curve_press(98, 62, 0);
  key_state.alt = false;
  EXPECT_EQ(tools()->picked_anchor, 1);
  // The anchor lands exactly on the pointer; the 2 pixel offset of the press is not carried along.
  tools()->curve_drag(110, 80, 0);
  EXPECT_DOUBLE_EQ(item(1)->anchor.x, 110);
  EXPECT_DOUBLE_EQ(item(1)->anchor.y, 80);
  tools()->curve_release(110, 80, 0);
  // -1 means that no anchor is picked, so a later drag has nothing to move.
  EXPECT_EQ(tools()->picked_anchor, -1);
  // Shift inserts on the nearest segment and picks the new anchor.
  key_state.shift = true;
  // The pointer lies between the anchors at (50, 50) and (110, 80), so the new one gets index 1
  // and the old end moves to index 2.
  tools()->curve_press(80, 60, 0);
  key_state.shift = false;
  ASSERT_EQ(anchors(), 3);
  EXPECT_EQ(tools()->picked_anchor, 1);
  EXPECT_DOUBLE_EQ(item(1)->anchor.x, 80);
  EXPECT_TRUE(item(1)->smooth);
  // The inserted anchor's handles lie on a line through it (a smooth joint).
  const c_path_item* m = item(1);
  // Cross product of the vectors from the anchor to its two handles; it is zero when they are
  // parallel.
  const double cross = (m->in_handle.x - m->anchor.x) * (m->out_handle.y - m->anchor.y) -
                       (m->in_handle.y - m->anchor.y) * (m->out_handle.x - m->anchor.x);
  EXPECT_NEAR(cross, 0, 1e-6);
  // A handle lying on its anchor would make the cross product zero as well, so the handle must be
  // shown to have some length.
  EXPECT_NE(m->out_handle.x, m->anchor.x);
  // Ctrl alone commits.
  key_state.ctrl = true;
  // The press at (10, 10) ends the curve, so no sub path may remain that holds it as a new anchor.
  tools()->curve_press(10, 10, 0);
  key_state.ctrl = false;
  expect_nothing_pending();
}

TEST_F(CurveTools, ClosingTheViewForgetsThePendingCurve) {
  brush_shape(4);
  click(40, 60);
  click(100, 60);
  // The command object lives inside the view's tools, so the picture would keep a dangling pointer
  // if closing the view did not clear it.
  ASSERT_EQ(pic->command_object, &tools()->curve_command);
  view.reset();
  EXPECT_EQ(pic->command_object, nullptr);
  pic->set_command(36001, nullptr);  // would call into the closed view's tools
  pic->set_command(0, nullptr);
}

TEST_F(CurveTools, HoverBendsTheLastSegmentTowardThePointer) {
  brush_shape(4);
  click(40, 60);
  click(100, 60);
  // Until the pointer hovers, the segment between the two clicks is straight and its handles lie
  // at y = 60.
  EXPECT_DOUBLE_EQ(item(1)->in_handle.y, 60);
  // Below and right of the end: the curve leaves the first anchor upward and
  // comes into the end from above, heading on toward the pointer.
  move(130, 100, Qt::NoButton);
  // Canvas y grows downward, so a value below 60 means above the line. The pointer at y = 20
  // further down must bend the curve the other way.
  EXPECT_LT(item(0)->out_handle.y, 60);
  EXPECT_LT(item(1)->in_handle.y, 60);
  move(130, 20, Qt::NoButton);
  EXPECT_GT(item(0)->out_handle.y, 60);
  EXPECT_GT(item(1)->in_handle.y, 60);
  ASSERT_NE(cv()->overlay_path, nullptr);
  EXPECT_EQ(cv()->overlay_path->sub_paths.size(), 1);
}

TEST_F(CurveTools, ShapeToolCurveSelectsOrFillsWithAltHeld) {
  use_tool(tool_shape);
  // Shape mode 5 turns the curve into a selection and mode 6 fills it, with the same three clicks
  // and the same Enter.
  for (int mode : {5, 6}) {
    SCOPED_TRACE(mode);
    shape_mode = mode;
    subtract_mode = true;  // not consulted by the commit
    for (auto [x, y] : {std::pair{40, 40}, {140, 40}, {90, 130}}) click(x, y);
    // Alt is held only during Enter, since Alt during the clicks would pick or append anchors
    // instead.
    key_state.alt = true;
    enter();
    key_state.alt = false;
    subtract_mode = false;
    expect_nothing_pending();
    if (mode == 5) {
      // At y = 70 the triangle's straight sides run from about x = 57 to 123, so (90, 70) lies
      // well inside and (10, 10) well outside.
      EXPECT_EQ(pic->get_selection_mask()->at(90, 70), 255);
      EXPECT_EQ(pic->get_selection_mask()->at(10, 10), 0);
    } else {
      EXPECT_TRUE(painted(90, 70));
      EXPECT_FALSE(painted(10, 10));
    }
  }
}

TEST_F(CurveTools, VectorCurveKeepsItsOutline) {
  const c_vec_object* object = vector_curve();
  ASSERT_NE(object, nullptr);
  ASSERT_NE(object->outline, nullptr);
  // The object keeps the three anchors along with its pixels, which is what later point editing
  // works on.
  EXPECT_EQ(object->outline->items.size(), 3);
  unsigned char px[4];
  vec_object_pixel(px, *object, 90, 70);
  EXPECT_EQ(px[3], 255) << "full coverage alpha";
  expect_nothing_pending();
}

TEST_F(CurveTools, CurveRulerGoesToTheInputPathOnShiftRelease) {
  brush_shape(4);
  // The picture may already hold input sub paths, so the new one is looked up at the old count
  // rather than at 0.
  const int before = pic->input_path->sub_paths.size();
  for (auto [x, y] : {std::pair{40, 40}, {100, 70}, {160, 40}}) {
    tools()->curve_point_press(x, y, 0);
    tools()->curve_point_release(x, y, 0);
  }
  EXPECT_TRUE(tools()->curve_ruler_editing);
  EXPECT_TRUE(tools()->curve_command.as_path);
  // Shift's release is what ends ruler editing; Enter is not needed. The curve goes to the input
  // path and must not reach the brush.
  tools()->curve_shift_up();
  EXPECT_FALSE(tools()->curve_ruler_editing);
  EXPECT_FALSE(tools()->curve_command.as_path);
  ASSERT_EQ(pic->input_path->sub_paths.size(), before + 1);
  EXPECT_EQ(pic->input_path->sub_paths[before]->items.size(), 3);
  EXPECT_TRUE(spy->pieces.empty());
  EXPECT_FALSE(painted(100, 70));
  expect_nothing_pending();
}

// --- click-built shapes ------------------------------------------------------------

TEST_F(CurveTools, PolylineStrokesStraightSegmentsTapered) {
  brush_shape(3);
  for (auto [x, y] : {std::pair{30, 30}, {100, 30}, {100, 120}}) click(x, y);
  EXPECT_EQ(pic->command_id, 36003);
  ASSERT_EQ(anchors(), 3);
  // This weight is the reason for the pressure of 0.5 * 2048 = 1024 expected at the corner (100,
  // 30).
  EXPECT_DOUBLE_EQ(item(1)->weight, 0.5);
  enter();
  expect_nothing_pending();
  ASSERT_FALSE(spy->pieces.empty());
  EXPECT_DOUBLE_EQ(spy->pieces.front().p0, 0.01 * base);
  EXPECT_DOUBLE_EQ(spy->pieces.back().p1, 0.01 * base);
  EXPECT_NEAR(pressure_near(100, 30), 0.5 * base, 1e-9);
  // Both legs are parallel to an axis, so a piece that left its leg would show a changed x or y.
  for (const piece& s : spy->pieces) {
    const bool first_leg = s.y0 == 30 && s.y1 == 30, second_leg = s.x0 == 100 && s.x1 == 100;
    EXPECT_TRUE(first_leg || second_leg) << "straight: " << s.x0 << "," << s.y0 << " " << s.x1 << "," << s.y1;
  }
  // (65, 75) is the midpoint between the first point (30, 30) and the last (100, 120), where a
  // closing edge would pass.
  EXPECT_FALSE(painted(65, 75)) << "no closing edge";
}

TEST_F(CurveTools, CtrlClickFinishesOrClears) {
  brush_shape(3);
  key_state.ctrl = true;
  // Ctrl+click with no shape pending must not start one.
  click(20, 20);
  key_state.ctrl = false;
  expect_nothing_pending();
  click(20, 20);
  key_state.ctrl = true;
  // Here a shape of one point is pending. It is cleared, and the clicked position is not added as
  // a second point, which would have drawn a line.
  click(40, 40);
  key_state.ctrl = false;
  expect_nothing_pending();
  EXPECT_TRUE(spy->pieces.empty()) << "one point draws nothing";
}

TEST_F(CurveTools, QuadrilateralClosesAtTheFourthCorner) {
  brush_shape(9);
  // Listed in drawing order: top left, top right, bottom right, bottom left.
  const std::pair<int, int> corners[] = {{40, 40}, {160, 40}, {160, 140}, {40, 140}};
  for (int i = 0; i < 3; ++i) click(corners[i].first, corners[i].second);
  EXPECT_EQ(anchors(), 3);
  EXPECT_TRUE(spy->pieces.empty());
  // The fourth corner commits by itself, without Enter or Ctrl.
  click(corners[3].first, corners[3].second);
  expect_nothing_pending();
  // The midpoints of the four edges. (40, 90) lies on the closing edge, which no click drew.
  for (auto [x, y] : {std::pair{100, 40}, {160, 90}, {100, 140}, {40, 90}}) EXPECT_TRUE(painted(x, y)) << x << "," << y;
  // Ctrl+click after three corners strokes the open shape.
  pic->undo();
  // Three corners give the top and right edges only, so the bottom and left midpoints must stay
  // empty after the undo above.
  for (int i = 0; i < 3; ++i) click(corners[i].first, corners[i].second);
  key_state.ctrl = true;
  click(10, 10);
  key_state.ctrl = false;
  expect_nothing_pending();
  EXPECT_TRUE(painted(100, 40));
  EXPECT_TRUE(painted(160, 90));
  EXPECT_FALSE(painted(100, 140));
  EXPECT_FALSE(painted(40, 90));
}

TEST_F(CurveTools, QuadrilateralRubberBandFollowsThePointer) {
  brush_shape(9);
  click(40, 40);
  click(160, 40);
  // A move with no button held is a hover, which updates the overlay but must leave the work sub
  // path alone.
  move(150, 120, Qt::NoButton);
  ASSERT_NE(cv()->overlay_path, nullptr);
  ASSERT_EQ(cv()->overlay_path->sub_paths.size(), 1);
  const SubPath* band = cv()->overlay_path->sub_paths[0];
  // The two clicked corners plus the pointer's position as a provisional third.
  ASSERT_EQ(band->items.size(), 3);
  EXPECT_DOUBLE_EQ(band->items[2]->anchor.x, 150);
  EXPECT_DOUBLE_EQ(band->items[2]->anchor.y, 120);
  EXPECT_EQ(anchors(), 2) << "the band is not part of the shape";
}

TEST_F(CurveTools, BezierDragPullsSymmetricHandles) {
  brush_shape(7);
  press(50, 50);
  move(60, 50);
  move(70, 50);
  release(70, 50);
  EXPECT_EQ(pic->command_id, 36007);
  ASSERT_EQ(anchors(), 1);
  // The outgoing handle follows the pointer to x = 70 and the incoming one is mirrored through the
  // anchor: 2 * 50 - 70 = 30.
  EXPECT_DOUBLE_EQ(item(0)->out_handle.x, 70);
  EXPECT_DOUBLE_EQ(item(0)->in_handle.x, 30);
  EXPECT_DOUBLE_EQ(item(0)->in_handle.y, 50);
  EXPECT_DOUBLE_EQ(item(0)->weight, 1.0);
  // Switching to the polyline keeps the pending shape.
  brush_shape(3);
  // The shape begun as a Bézier takes this click as its second anchor, while the command id
  // changes from 36007 to 36003.
  click(120, 80);
  EXPECT_EQ(anchors(), 2);
  EXPECT_EQ(pic->command_id, 36003);
}

TEST_F(CurveTools, PolygonCornersInsertMoveAndFill) {
  use_tool(tool_shape);
  shape_mode = 8;
  // Alt with one corner appends.
  click(40, 40);
  // With one corner there is no edge to work on, so Alt appends, as it does for the curve.
  key_state.alt = true;
  click(160, 40);
  key_state.alt = false;
  ASSERT_EQ(anchors(), 2);
  click(160, 140);
  // Shift near the middle of the first edge inserts a corner there; the drag
  // moves it.
  key_state.shift = true;
  press(100, 42);
  // Shift is already up before the move: the corner picked by the press stays picked until the
  // release.
  key_state.shift = false;
  ASSERT_EQ(anchors(), 4);
  EXPECT_DOUBLE_EQ(item(1)->anchor.x, 100);
  // The new corner takes the pointer's position; it is not projected onto the edge at y = 40.
  EXPECT_DOUBLE_EQ(item(1)->anchor.y, 42);
  move(100, 10);
  release(100, 10);
  EXPECT_DOUBLE_EQ(item(1)->anchor.y, 10);
  EXPECT_EQ(tools()->picked_anchor, -1);
  cv()->key_down(13);
  expect_nothing_pending();
  // (100, 30) lies above the original top edge at y = 40, so it is filled only if the corner
  // really moved to (100, 10).
  EXPECT_TRUE(painted(100, 30)) << "the moved corner's tip is filled";
  EXPECT_TRUE(painted(140, 80));
  // The closing edge from (160, 140) to (40, 40) passes x = 60 at about y = 57, so (60, 120) is
  // outside.
  EXPECT_FALSE(painted(60, 120));
}

// --- paths, stroke tracing and vector content ------------------------------------

TEST_F(CurveTools, PathToolAddsAnchorsWithSymmetricHandles) {
  use_tool(tool_path);
  press(40, 40);
  move(50, 40);
  move(60, 45);
  release(60, 45);
  press(100, 80);
  release(100, 80);
  ASSERT_NE(pic->current_path, nullptr);
  EXPECT_EQ(pic->current_path->name, "temp");
  ASSERT_EQ(pic->current_path->sub_paths.size(), 1);
  const SubPath* s = pic->current_sub_path;
  ASSERT_EQ(s->items.size(), 2);
  // The drag ends at (60, 45), which becomes the outgoing handle. Mirrored through the anchor (40,
  // 40) it gives (20, 35).
  EXPECT_DOUBLE_EQ(s->items[0]->out_handle.x, 60);
  EXPECT_DOUBLE_EQ(s->items[0]->out_handle.y, 45);
  EXPECT_DOUBLE_EQ(s->items[0]->in_handle.x, 20);
  EXPECT_DOUBLE_EQ(s->items[0]->in_handle.y, 35);
  // The path tool builds its path directly in the picture and leaves no command running, so no
  // commit is needed.
  EXPECT_EQ(pic->command_id, 0);
  // Ctrl: the next press starts another sub path of the same path.
  cv()->key_down(17);
  click(150, 80);
  EXPECT_EQ(pic->current_path->sub_paths.size(), 2);
  EXPECT_EQ(pic->current_sub_path->items.size(), 1);
}

class Tracing : public CurveTools {
protected:
  void SetUp() override {
    CurveTools::SetUp();
    // Tracing tells a double click by time, so the tests replace the clock with a value they move
    // by hand.
    test_hooks().clock = [this] { return now; };
    use_tool(tool_shape);
    shape_mode = 10;
    tools()->set_current_tool(tools()->vec_trace_tool.get());
  }
  void TearDown() override {
    // The hook captures this fixture, so it must be cleared before the fixture is destroyed.
    test_hooks().clock = nullptr;
    CurveTools::TearDown();
  }
  // A stroke of points along a line, on the layer (which owns it): the view
  // follows only strokes its picture holds.
  c_pen_points* line_stroke(double x0, double y0, double dx, double dy, int n) {
    // The unique_ptr holds the stroke until the layer's list has taken it; release() then gives up
    // ownership without deleting. The two point lists get separate point objects at the same
    // positions.
    auto k = std::make_unique<c_pen_points>();
    for (int i = 0; i < n; ++i) {
      k->points.push_back(new c_pen_point(x0 + i * dx, y0 + i * dy, 1000, 0));
      k->points2.push_back(new c_pen_point(x0 + i * dx, y0 + i * dy, 1000, 0));
    }
    layer->pen_strokes.push_back(k.get());
    return k.release();
  }
  void trace_click(int x, int y) {
    tools()->trace_press(x, y, 0);
    tools()->vec_trace_tool->release(x, y, 0);
    // A full second lies well beyond the 350 ms of a double click, so consecutive calls count as
    // separate clicks.
    now += 1000;
  }
  uint32_t now = 100000;
};

TEST_F(Tracing, SecondPressWithin350MsFinishesWithoutAddingAPoint) {
  for (auto [x, y] : {std::pair{30, 30}, {130, 30}}) {
    press(x, y);
    release(x, y);
    now += 1000;
  }
  press(80, 120);
  release(80, 120);
  // Exactly 350 ms still counts as a double click, so the limit is inclusive.
  now += 350;
  press(200, 160);  // the second press of a double click
  release(200, 160);
  expect_nothing_pending();
  // (80, 60) lies inside the triangle (30, 30), (130, 30), (80, 120).
  EXPECT_TRUE(painted(80, 60)) << "the outline of the three points was filled";
  EXPECT_FALSE(painted(190, 150)) << "the finishing press added no point";
  EXPECT_TRUE(tools()->traces.empty());
}

TEST_F(Tracing, EscWalksBackOneDragStepAtATime) {
  tools()->trace_press(30, 30, 0);
  // Each drag adds one anchor and one history entry. The press adds an anchor but no entry, hence
  // four anchors against three entries.
  for (auto [x, y] : {std::pair{60, 30}, {90, 30}, {120, 60}}) tools()->trace_drag(x, y, 0);
  tools()->vec_trace_tool->release(120, 60, 0);
  ASSERT_EQ(anchors(), 4);
  EXPECT_EQ(tools()->traces.size(), 3);
  cv()->key_down(27);
  ASSERT_EQ(anchors(), 3) << "as before the third drag";
  EXPECT_DOUBLE_EQ(item(2)->anchor.x, 90);
  // Key code 46 is Delete, which steps back just as Esc (27) does.
  cv()->key_down(46);
  EXPECT_EQ(anchors(), 2);
  cv()->key_down(27);
  EXPECT_EQ(anchors(), 1);
  cv()->key_down(27);  // an empty history only redraws
  // The anchor of the press has no history entry before it, so it stays and the command remains
  // active.
  EXPECT_EQ(anchors(), 1);
  EXPECT_EQ(pic->command_id, 36004);
}

TEST_F(Tracing, ShiftClicksFollowStrokes) {
  c_pen_points* first = line_stroke(20, 40, 10, 0, 10);    // (20, 40) … (110, 40)
  c_pen_points* second = line_stroke(20, 100, 10, 0, 10);  // (20, 100) … (110, 100)
  key_state.shift = true;
  // The hovered stroke is set by hand, since these direct calls send no mouse moves that would
  // find it.
  cv()->hovered_object = first;
  // The stroke's points lie 10 apart from x = 20, so x = 41 is nearest to point 2 at x = 40.
  trace_click(41, 42);  // takes the first stroke at its point 2
  ASSERT_EQ(anchors(), 1);
  trace_click(79, 38);  // the stretch from point 2 to point 6
  // Points 2 to 6 inclusive are five anchors, added after the one from the first click. The last
  // of them, item 5, is point 6 at 20 + 6 * 10 = 80.
  ASSERT_EQ(anchors(), 1 + 5);
  EXPECT_DOUBLE_EQ(item(5)->anchor.x, 80);
  cv()->hovered_object = second;
  // x = 60 is point 4 of the second stroke. It is remembered as the start of the next stretch, and
  // the anchor count stays at 6.
  trace_click(60, 101);  // switches, adds nothing
  EXPECT_EQ(anchors(), 6);
  EXPECT_EQ(tools()->trace.stroke, second);
  trace_click(30, 99);  // backward along the second stroke: points 4, 3, 2, 1
  key_state.shift = false;
  // Six anchors plus points 4, 3, 2 and 1. They are added in walking order, so item 6 is at x = 60
  // and item 9 at x = 30.
  ASSERT_EQ(anchors(), 10);
  EXPECT_DOUBLE_EQ(item(6)->anchor.x, 60);
  EXPECT_DOUBLE_EQ(item(9)->anchor.x, 30);
  EXPECT_DOUBLE_EQ(item(9)->anchor.y, 100);
  EXPECT_EQ(tools()->trace.last_stroke, second);
  EXPECT_EQ(tools()->trace.first_index, 4);
  EXPECT_EQ(tools()->trace.last_index, 1);
  cv()->key_down(13);
  expect_nothing_pending();
  EXPECT_EQ(tools()->trace.stroke, nullptr);
  EXPECT_TRUE(tools()->traces.empty());
  // (60, 70) lies between the two strokes, so it is painted only if the traced outline was filled.
  EXPECT_TRUE(painted(60, 70));
}

TEST_F(CurveTools, PointEditingInsertsIntoCurveOutlinesOnly) {
  c_vec_object* curve = vector_curve();
  ASSERT_NE(curve, nullptr);
  LayerImage* image = layer->image;
  // Clearing the selection makes the next click a selecting one, which must not insert a point.
  image->current_object = nullptr;
  vector_mode = 20;
  click(90, 60);
  EXPECT_EQ(image->current_object, curve) << "the first press selects";
  EXPECT_EQ(curve->outline->items.size(), 3);
  click(90, 20);  // near the top edge
  ASSERT_EQ(image->objects.size(), 1);
  EXPECT_EQ(image->objects[0], curve) << "the object keeps its place with new contents";
  ASSERT_EQ(curve->outline->items.size(), 4);
  // The anchor goes between the first two, at the clicked height of y = 20, so the outline now
  // reaches above its old top edge at y = 40.
  EXPECT_DOUBLE_EQ(curve->outline->items[1]->anchor.y, 20);
  unsigned char px[4];
  vec_object_pixel(px, *curve, 90, 30);
  // Integer arithmetic gives 255 * 128 / 256 = 127, where the first fill had 255.
  EXPECT_EQ(px[3], 255 * 128 / 256) << "refilled up to the new anchor at half alpha";
  // A vector rectangle has no outline: nothing changes.
  vector_mode = 4;
  drag(160, 120, 220, 170);
  ASSERT_EQ(image->objects.size(), 2);
  c_vec_object* rect = image->objects[1];
  image->current_object = nullptr;
  vector_mode = 20;
  click(190, 150);
  EXPECT_EQ(image->current_object, rect);
  // The pointer is kept to show that the next click, 2 pixels above the rectangle's top edge, does
  // not replace the pixels.
  Tiles* tiles = rect->tiles;
  click(190, 118);
  EXPECT_EQ(rect->tiles, tiles);
  EXPECT_EQ(rect->outline, nullptr);
}

TEST_F(CurveTools, SwappingObjectContentsSwapsOutlines) {
  c_vec_object a(pic.get()), b(pic.get());
  // After the swap the outline belongs to b, and a must hold null so that two objects do not own
  // one sub path.
  a.outline = new SubPath;
  a.x = 5;
  layer->swap_vec_object_contents(&a, &b);
  EXPECT_EQ(a.outline, nullptr);
  ASSERT_NE(b.outline, nullptr);
  EXPECT_EQ(b.x, 5);
}

class VectorStrokes : public CurveTools {
protected:
  void SetUp() override {
    CurveTools::SetUp();
    // Set after the base SetUp has made the layer. From here on freehand drags are stored in
    // layer->pen_strokes.
    layer->vector_layer = true;
    brush_shape(1);
    // Undoing a stroke edit paints the stroke again through this.
    services.add<c_cbrush_engine_source>(std::make_unique<c_brush_engine_source>());
  }
  std::vector<std::pair<double, double>> points_of(const c_pen_points* k) {
    // Copies the coordinates, so a later comparison is not affected when the stroke's own points
    // move.
    std::vector<std::pair<double, double>> v;
    for (int i = 0; i < k->points.size(); ++i) v.emplace_back(k->points[i]->x, k->points[i]->y);
    return v;
  }
};

TEST_F(VectorStrokes, DeleteRemovesTheNearestStrokeWithOneUndoStep) {
  use_tool(tool_delete_vec_stroke);
  const size_t records = pic->undo_stack.size();
  tools()->stroke_delete_press(60, 60, 0);  // no stroke: nothing, and no error
  EXPECT_EQ(pic->undo_stack.size(), records);
  use_tool(tool_brush);
  drag(30, 40, 150, 40);
  drag(30, 120, 150, 120);
  ASSERT_EQ(layer->pen_strokes.size(), 2);
  // Kept only to compare pointers after the deletion; it must not be dereferenced then.
  c_pen_points* lower = layer->pen_strokes[1];
  const size_t drawn = pic->undo_stack.size();
  // (90, 110) is 10 pixels from the stroke at y = 120 and 70 from the one at y = 40.
  tools()->stroke_delete_press(90, 110, 0);
  ASSERT_EQ(layer->pen_strokes.size(), 1);
  EXPECT_NE(layer->pen_strokes[0], lower);
  EXPECT_EQ(pic->undo_stack.size(), drawn + 1);
  pic->undo();
  EXPECT_EQ(layer->pen_strokes.size(), 2);
}

TEST_F(VectorStrokes, CtrlShiftClickTakesTheNearestStrokesPoints) {
  drag(30, 60, 150, 60);
  ASSERT_EQ(layer->pen_strokes.size(), 1);
  const c_pen_points* stroke = layer->pen_strokes[0];
  const int n = stroke->points.size();
  // More than two points are needed, because the check on item 1 below has to look at an inner
  // point.
  ASSERT_GT(n, 2);
  brush_shape(4);
  key_state.ctrl = key_state.shift = true;
  // The stroke ends near (150, 60) and starts near (30, 60), so the points are taken in reverse
  // order.
  tools()->curve_press(160, 70, 0);  // nearer the stroke's last point
  ASSERT_EQ(anchors(), n);
  EXPECT_DOUBLE_EQ(item(0)->anchor.x, stroke->points[n - 1]->x) << "from the end nearer the pointer";
  EXPECT_DOUBLE_EQ(item(n - 1)->anchor.x, stroke->points[0]->x);
  EXPECT_FALSE(item(1)->smooth);
  // With a curve of two or more anchors the reference is its last anchor,
  // which now lies at the stroke's first point: the stroke is walked from there.
  tools()->curve_press(160, 70, 0);
  key_state.ctrl = key_state.shift = false;
  // The second press appends another full copy of the stroke's points; it does not replace the
  // first.
  ASSERT_EQ(anchors(), 2 * n);
  EXPECT_DOUBLE_EQ(item(n)->anchor.x, stroke->points[0]->x);
  EXPECT_EQ(pic->command_id, 36004);
}

TEST_F(VectorStrokes, MoveFollowsThePenNotTheMouse) {
  drag(30, 60, 150, 60);
  ASSERT_EQ(layer->pen_strokes.size(), 1);
  c_pen_points* stroke = layer->pen_strokes[0];
  const auto before = points_of(stroke);
  ASSERT_GT(before.size(), 3u);
  // The mouse: Shift+drag moves nothing.
  key_state.shift = true;
  drag(90, 62, 90, 100);
  key_state.shift = false;
  // An exact comparison: even a tiny shift of one point would fail it.
  EXPECT_EQ(points_of(stroke), before);
  // The tool did switch to moving, so the unchanged points come from the missing pen input and not
  // from a press that went elsewhere.
  EXPECT_EQ(tools()->current_tool, tools()->vec_brush_move.get());
  cv()->key_up(16);
  EXPECT_EQ(tools()->move_stroke, nullptr) << "Shift's release drops the picked stroke";
  // The pen: packets with pressure pull the stroke toward them.
  const size_t records = pic->undo_stack.size();
  tools()->vec_brush_move->mode = 0;
  tools()->set_current_tool(tools()->vec_brush_move.get());
  // (90, 62) is 2 pixels from the stroke, near enough to pick it up.
  tools()->vec_move_press(90, 62, 0);
  ASSERT_EQ(tools()->move_stroke, stroke);
  cv()->pen_in_proximity = true;
  c_tablet* tablet = cv()->get_tablet();
  // The tablet's points are given in screen coordinates, so the window's client origin is added to
  // the canvas position.
  const POINT origin = view->window->ClientOrigin();
  tablet->add_point(90 + origin.x, 100 + origin.y, 2000);
  tools()->vec_move_drag(90, 100, 0);
  tools()->vec_move_release(90, 100, 0);
  cv()->pen_in_proximity = false;
  const auto moved = points_of(stroke);
  ASSERT_EQ(moved.size(), before.size());
  double largest = 0;
  // The difference is signed and y grows downward, so only movement toward the pen at y = 100
  // counts.
  for (size_t i = 0; i < moved.size(); ++i) largest = std::max(largest, moved[i].second - before[i].second);
  EXPECT_GT(largest, 5) << "pulled down toward the pen";
  EXPECT_EQ(pic->undo_stack.size(), records + 1);
  pic->undo();
  EXPECT_EQ(points_of(stroke), before);
}

// --- the image-fitted Bézier ---------------------------------------------------

class FittedBezier : public CurveTools {
protected:
  void SetUp() override {
    CurveTools::SetUp();
    brush_shape(8);
  }
  // Black composite pixels over the rectangle [x0, x1) × [y0, y1).
  void darken(int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        // Canvas pixel (0, 0) lies at (1, 1) of the flat image, hence the + 1 on both axes.
        unsigned char* px = pic->flat_image->get_ptr(x + 1, y + 1);
        // Only the three colour bytes are set; the fourth keeps its value.
        px[0] = px[1] = px[2] = 0;
      }
  }
  // A press at (x0, y0) dragged to (x1, y1).
  void anchor_drag(int x0, int y0, int x1, int y1) {
    press(x0, y0);
    // The intermediate move makes this a real drag and not a jump from press to release.
    move((x0 + x1) / 2, (y0 + y1) / 2);
    move(x1, y1);
    release(x1, y1);
  }
  int32_t score(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) {
    m_bezier c({x0, y0}, {x1, y1}, {x2, y2}, {x3, y3});
    return score_curve_darkness(*c.data, pic.get(), 5);
  }
};

TEST(FittedBezierCopy, IntegerCopyClampsFarPointsAndTakesNaNAsZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  m_bezier c({nan, 1.5}, {1e300, -1e300}, {-0.75, nan}, {8.0e6, 2});
  // Coordinates become whole 1/256 steps: 1.5 gives 384 and -0.75 gives -192. Far values are
  // clamped to 8.0e6 before scaling, because 8.0e6 * 256 = 2,048,000,000 still fits in 32 signed
  // bits.
  const int32_t want[8] = {0, 384, int32_t(8.0e6 * 256), int32_t(-8.0e6 * 256), -192, 0, int32_t(8.0e6 * 256), 512};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(c.data->c[i], want[i]) << i;
}

TEST_F(FittedBezier, DarknessScore) {
  darken(10, 59, 230, 62);  // a black line three pixels thick along y = 60
  EXPECT_EQ(score(20, 60, 60, 60, 120, 60, 160, 60), 32 * 100) << "32 samples, each capped at 100";
  EXPECT_LT(score(20, 120, 60, 120, 120, 120, 160, 120), 0) << "white is penalised";
  EXPECT_EQ(score(-100, -60, -80, -60, -40, -60, -5, -60), 0) << "off the canvas: nothing";
  // From the sub-current layer's byte of the work surface instead, capped at 50.
  Layer* other = pic->layers->new_layer(1);
  pic->rebuild_layer_tree();
  pic->set_sub_current_layer(other);
  c_paper* paper = static_cast<c_paper*>(pic->get_paper());
  // The surface must exist before its bytes are written below.
  paper->ensure_bitmap();
  for (int x = 0; x < pic->width; ++x) {
    for (int y = 0; y < pic->height; ++y) paper->paper->at(x, y).aux = 0;
    // 200 is above the cap, so each of the 32 samples along this row counts 50.
    paper->paper->at(x, 100).aux = 200;
  }
  EXPECT_EQ(score(20, 100, 60, 100, 120, 100, 160, 100), 32 * 50);
  // An empty byte costs 1 per sample. The composite is black along y = 60 and would have given
  // 3200, so the result shows which source was read.
  EXPECT_EQ(score(20, 60, 60, 60, 120, 60, 160, 60), -32) << "the composite is not read: 32 empty bytes";
}

TEST_F(FittedBezier, DarkLinePullsTheFirstHandleOntoIt) {
  darken(10, 59, 230, 62);
  anchor_drag(40, 60, 100, 100);  // a handle 34 degrees off the line
  // Dragging the end 20 pixels to the right puts its mirrored incoming handle at x = 180, already
  // on the dark line.
  anchor_drag(200, 60, 220, 60);  // the end's handles along the line
  EXPECT_EQ(pic->command_id, 36007);
  ASSERT_EQ(anchors(), 2);
  const c_path_point fitted = item(0)->out_handle;
  // clicked_sub_path keeps the handles as they were dragged, while the work sub path holds the
  // fitted copy. Fitting therefore starts from the user's handles.
  const c_path_point clicked = tools()->clicked_sub_path->items[0]->out_handle;
  EXPECT_DOUBLE_EQ(clicked.x, 100);
  EXPECT_DOUBLE_EQ(clicked.y, 100);
  EXPECT_LT(std::abs(fitted.y - 60), 3) << fitted.x << "," << fitted.y;
  // The fitted handle must also stay to the right of its anchor at x = 40, so that the curve still
  // sets off toward the end.
  EXPECT_GT(fitted.x, 40);
  EXPECT_DOUBLE_EQ(item(1)->in_handle.x, 180) << "the second handle stays";
  // Over white nothing scores above 0: the fitted copy keeps the handles.
  tools()->curve_command.commit();
  anchor_drag(40, 140, 100, 170);
  anchor_drag(200, 140, 220, 140);
  EXPECT_DOUBLE_EQ(item(0)->out_handle.x, 100);
  EXPECT_DOUBLE_EQ(item(0)->out_handle.y, 170);
}

TEST_F(FittedBezier, ClicksSnapToEarlierClicks) {
  click(50, 50);
  click(120, 50);
  cv()->key_down(13);
  expect_nothing_pending();
  // The commit forgets the clicked curve but not the list of clicked points, which the next click
  // snaps to.
  EXPECT_EQ(tools()->clicked_sub_path, nullptr);
  // The distance to (50, 50) is the root of 9 + 4, about 3.6.
  click(53, 52);  // within 5 pixels of a click of the earlier curve
  ASSERT_EQ(anchors(), 1);
  EXPECT_DOUBLE_EQ(item(0)->anchor.x, 50);
  EXPECT_DOUBLE_EQ(item(0)->anchor.y, 50);
  // Offsets of 4 and 3 from (120, 50) make exactly 5, so the snapping limit is exclusive.
  click(116, 53);  // 5 pixels away: a point of its own
  EXPECT_DOUBLE_EQ(item(1)->anchor.x, 116);
  // Two clicks of the first curve plus (116, 53); the snapped click added no point.
  EXPECT_EQ(tools()->points.size(), 3u);
}

TEST_F(FittedBezier, DarknessWeight) {
  darken(0, 50, 240, 70);
  struct row {
    double x, y, want;
  };
  // The pressure setting of 50 gives 0.5 on black and 0.5 * 0.4 = 0.2 on white. Where the square
  // covers no canvas at all, the weight is 1.
  const row table[] = {
      {100, 60, 0.5},   // black under the whole brush: the pressure setting
      {100, 150, 0.2},  // white: the floor 0.4 of it
      {239, 179, 0.2},  // the corner: only the canvas is read
      {-50, -50, 1.0},  // nothing under the square
  };
  for (const row& r : table) EXPECT_DOUBLE_EQ(tools()->darkness_weight(r.x, r.y), r.want) << r.x << "," << r.y;
}

TEST_F(FittedBezier, EnterStrokesAtTheLinesDarkness) {
  darken(10, 56, 230, 65);
  // Both anchors get handles along the band, so the curve runs straight through black from x = 40
  // to 200.
  anchor_drag(40, 60, 60, 60);
  anchor_drag(200, 60, 220, 60);
  cv()->key_down(13);
  expect_nothing_pending();
  ASSERT_FALSE(spy->pieces.empty());
  EXPECT_DOUBLE_EQ(spy->pieces.front().p0, 0.01 * base) << "the commit's own taper";
  // Black all the way gives weight 0.5, so the peak is 1024, with a tolerance of 0.01 * 2048 =
  // 20.48.
  EXPECT_NEAR(max_pressure(), 0.5 * base, 0.01 * base);
  EXPECT_LT(pressure_near(45, 60), 0.5 * base) << "halved toward the end";
}

TEST_F(FittedBezier, AnotherCommandStartsANewCurve) {
  click(50, 50);
  click(120, 90);
  // The command starts with no object of its own, so the curve's command must be finished and its
  // object cleared first.
  pic->set_command(34306, nullptr);  // a menu command commits the curve
  EXPECT_EQ(pic->work_sub_path, nullptr);
  EXPECT_EQ(pic->command_object, nullptr);
  pic->set_command(0, nullptr);
  EXPECT_EQ(tools()->clicked_sub_path, nullptr);
  click(200, 150);
  // The count starts again at 1: the new click must not continue the committed curve.
  EXPECT_EQ(anchors(), 1);
}

}  // namespace
}  // namespace paint::test
