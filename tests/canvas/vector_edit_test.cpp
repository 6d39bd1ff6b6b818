// Editing vector strokes from the canvas view: the keys with their undo
// records, the hover that drops a selection, the marks, anchor insertion and
// removal, stroke continuation, and pointer input on anchors, handles and
// pressures.
#include "canvas_test_util.h"

#include <array>
#include <string>
#include <vector>

#include "brush/engine/brush_engine_source.h"
#include "picture/vector/pen_points.h"
#include "picture/undo/undo_data.h"
#include "picture/vector/vec_path.h"
#include "platform/core/test_hooks.h"
#include "tools/vec/vec_path_geometry.h"
#include "canvas/canvas_vector.h"

namespace paint::test {
namespace {

constexpr int key_b = 66, key_c = 67, key_e = 69, key_f = 70, key_g = 71, key_r = 82, key_t = 84, key_v = 86,
              key_w = 87, key_esc = 27;

using pen = std::array<double, 3>;  // x, y, pressure

class VectorEdit : public canvas_fixture {
protected:
  void SetUp() override {
    canvas_fixture::SetUp();
    layer->vector_layer = 1;
    layer->vector_stroke_layer = 1;
    use_tool(tool_brush);
    services.add<c_cbrush_engine_source>(std::make_unique<c_brush_engine_source>());
    // The rules' refusals only: "@" and the rule number.
    test_hooks().debug_sink = [this](std::string_view line) {
      if (!line.empty() && line[0] == '@') debug.emplace_back(line);
    };
    open_view();
    host->active = cv();
  }
  void TearDown() override {
    test_hooks().debug_sink = nullptr;
    view.reset();
    services.remove<c_cbrush_engine_source>();
    canvas_fixture::TearDown();
  }

  // A stroke painted through the engine on the layer (window = canvas at
  // scale 1 around the centre the fixture sets).
  c_pen_points* paint(const std::vector<pen>& points) {
    engine->begin_paint(pic.get(), cv(), 2);
    const int n = int(points.size());
    for (int i = 0; i < n; ++i) {
      const auto [x, y, p] = points[size_t(i)];
      if (i == 0)
        engine->stroke_begin(x, y, p, i);
      else if (i == n - 1)
        engine->stroke_end(x, y, p, i);
      else
        engine->stroke_move(x, y, p, i);
    }
    engine->end_paint();
    return layer->pen_strokes.empty() ? nullptr : static_cast<c_pen_points*>(layer->pen_strokes.back());
  }
  // Points every 2 pixels from (x0, y0) to (x1, y1), pressure p.
  static std::vector<pen> line(double x0, double y0, double x1, double y1, double p = 2000) {
    std::vector<pen> v;
    const int n = std::max(2, int(std::hypot(x1 - x0, y1 - y0) / 2));
    for (int i = 0; i <= n; ++i) v.push_back({x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n, p});
    return v;
  }
  // Gives the stroke a path through the anchors, handles a third of the way
  // to the neighbours, and points that follow it.
  static void set_path(c_pen_points* s, const std::vector<c_path_point>& anchors) {
    delete s->path;
    s->path = new vec::Path();
    const int n = int(anchors.size());
    for (int i = 0; i < n; ++i) {
      auto* it = new vec::c_path_item();
      it->anchor = anchors[size_t(i)];
      it->anchor_pressure = 1000;
      if (i > 0) {
        const c_path_point a = anchors[size_t(i - 1)];
        it->in_handle = {it->anchor.x + (a.x - it->anchor.x) / 3, it->anchor.y + (a.y - it->anchor.y) / 3};
      }
      if (i + 1 < n) {
        const c_path_point b = anchors[size_t(i + 1)];
        it->out_handle = {it->anchor.x + (b.x - it->anchor.x) / 3, it->anchor.y + (b.y - it->anchor.y) / 3};
      }
      s->path->items.push_back(it);
    }
    s->points_from_path();
  }
  // Drags compare the clock with their message's time: a clock that stands
  // still (the fixture's runs a second per reading) makes none of them stale.
  void stop_clock() {
    test_hooks().clock = [this] { return now; };
  }
  // The pointer hovers at window point (x, y).
  void point_at(int x, int y) { move(x, y, Qt::NoButton); }
  void key(int k) { canvas_view_key_down(cv(), k); }
  int undo_count() { return pic->undo_stack.size(); }
  c_pen_points* stroke(int i) { return layer->pen_strokes[i]; }

  std::vector<std::string> debug;
  uint32_t now = 5000;
};

// ---- keys ----------------------------------------------------------------

TEST_F(VectorEdit, KeysOnAnEmptyLayerDoNothing) {
  point_at(100, 100);
  const int records = undo_count();
  for (int k : {key_t, key_e, key_v, key_c, key_r, key_f, key_w}) {
    SCOPED_TRACE(k);
    key(k);
    EXPECT_EQ(undo_count(), records);
    EXPECT_TRUE(cv()->selected_strokes.empty());
  }
  EXPECT_TRUE(host->pressure_targets.empty());
}

TEST_F(VectorEdit, TRestylesWithTheCurrentBrushAndColourAndUndoesInOneStep) {
  c_pen_points* s = paint(line(40, 60, 160, 90));
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->path, nullptr);
  const double old_size = s->brush->size;
  const uint16_t old_colour[3] = {s->color[0], s->color[1], s->color[2]};
  const int records = undo_count();
  brush.set_size(14, false);
  colors->current = Rgb(200, 10, 30);
  point_at(100, 76);
  key(key_t);
  ASSERT_EQ(undo_count(), records + 1);
  EXPECT_EQ(pic->undo_stack.back()->kind, 35);
  ASSERT_NE(s->path, nullptr);  // made first, then restyled with a copy
  EXPECT_EQ(s->brush->size, 14);
  EXPECT_EQ(s->color[2], 200 * 256);
  EXPECT_EQ(s->color[1], 10 * 256);
  EXPECT_EQ(s->color[0], 30 * 256);
  EXPECT_NE(s->object, nullptr);

  pic->undo();
  EXPECT_EQ(undo_count(), records);
  EXPECT_EQ(s->brush->size, old_size);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s->color[i], old_colour[i]);
  EXPECT_NE(s->path, nullptr);  // the path T made stays: the record swapped back the one it replaced
}

TEST_F(VectorEdit, TOnAStrokeTooShortToFitDoesNothing) {
  paint({{50, 50, 2000}, {60, 50, 2000}, {70, 50, 2000}});
  point_at(60, 50);
  const int records = undo_count();
  key(key_t);
  EXPECT_EQ(undo_count(), records);
  EXPECT_EQ(stroke(0)->path, nullptr);
}

TEST_F(VectorEdit, FAndWMakeAMissingPathSelectItAndHandItToThePressureEditor) {
  for (int k : {key_f, key_w}) {
    SCOPED_TRACE(k);
    c_pen_points* s = paint(line(30, 40 + k, 200, 40 + k));
    point_at(100, 43 + k);
    key(k);
    ASSERT_NE(s->path, nullptr);
    EXPECT_EQ(cv()->selected_strokes, std::vector<c_pen_points*>{s});
    EXPECT_EQ(cv()->vector_edit_mode, 2);
    EXPECT_EQ(cv()->pressure_edit, k == key_w);
    EXPECT_NEAR(cv()->pick_distance, 3, 0.5);
    ASSERT_FALSE(host->pressure_targets.empty());
    EXPECT_EQ(host->pressure_targets.back(), s);
  }
  // A stroke whose path cannot be made goes to the editor unselected.
  key(key_b);
  EXPECT_EQ(cv()->vector_edit_mode, 1);
  c_pen_points* tiny = paint({{20, 170, 2000}, {24, 170, 2000}, {28, 170, 2000}});
  point_at(24, 170);
  key(key_f);
  EXPECT_EQ(tiny->path, nullptr);
  EXPECT_EQ(host->pressure_targets.back(), tiny);
}

TEST_F(VectorEdit, RRemovesTheNearestAnchorOfASelectedPathAndRefits) {
  c_pen_points* s = paint(line(20, 100, 220, 100));
  set_path(s, {{20, 100}, {120, 60}, {220, 100}});
  point_at(120, 62);
  key(key_f);
  ASSERT_EQ(cv()->selected_strokes.size(), 1u);
  const int records = undo_count();
  // 18 pixels off the middle anchor in x, within the 19-pixel search.
  point_at(138, 60);
  key(key_r);
  ASSERT_EQ(s->path->items.size(), 2);
  EXPECT_EQ(s->path->items[1]->anchor.x, 220);
  EXPECT_EQ(undo_count(), records);  // no undo record
  EXPECT_NE(s->object, nullptr);     // rendered again
  // Two items: nothing.
  point_at(220, 100);
  key(key_r);
  EXPECT_EQ(s->path->items.size(), 2);
}

TEST_F(VectorEdit, RPrefersTheSmallestSquareAndIgnoresAnchorsBeyond19Pixels) {
  c_pen_points* s = paint(line(20, 100, 220, 100));
  set_path(s, {{20, 100}, {100, 100}, {120, 100}, {140, 100}, {220, 100}});
  point_at(100, 100);
  key(key_f);
  point_at(125, 100);  // 5 from 120, 15 from 140, 25 from 100
  key(key_r);
  ASSERT_EQ(s->path->items.size(), 4);
  EXPECT_EQ(s->path->items[2]->anchor.x, 140);
  point_at(160, 130);  // 20 from 140 in x and 30 in y: too far
  key(key_r);
  EXPECT_EQ(s->path->items.size(), 4);
}

TEST_F(VectorEdit, CAndVInsertAnchorsWithoutChangingTheCurve) {
  c_pen_points* s = paint(line(20, 100, 220, 100));
  set_path(s, {{20, 100}, {120, 40}, {220, 100}});
  auto curve_at = [&](double t) {
    const vec::c_path_item* a = s->path->items[0];
    const vec::c_path_item* b = s->path->items[1];
    return vec::bezier_point_at(a->anchor, a->out_handle, b->in_handle, b->anchor, t);
  };
  const c_path_point before = curve_at(0.5);
  // Nothing without a selection.
  point_at(70, 70);
  key(key_c);
  EXPECT_EQ(s->path->items.size(), 3);
  key(key_f);
  ASSERT_EQ(cv()->selected_strokes.size(), 1u);
  const int records = undo_count();
  key(key_c);
  ASSERT_EQ(s->path->items.size(), 4);
  EXPECT_EQ(undo_count(), records);
  // The two new segments still pass through the old curve's middle point.
  const vec::c_path_item* a = s->path->items[0];
  const vec::c_path_item* m = s->path->items[1];
  double best = 1e9;
  for (double t = 0; t <= 1; t += 0.001) {
    const c_path_point p = vec::bezier_point_at(a->anchor, a->out_handle, m->in_handle, m->anchor, t);
    const c_path_point q = vec::bezier_point_at(m->anchor, m->out_handle, s->path->items[2]->in_handle,
                                                s->path->items[2]->anchor, t);
    best = std::min({best, std::hypot(p.x - before.x, p.y - before.y), std::hypot(q.x - before.x, q.y - before.y)});
  }
  EXPECT_LT(best, 0.2);

  // V: at the crossing with another stroke near the pointer.
  c_pen_points* other = paint(line(190, 20, 190, 170));
  set_path(other, {{190, 20}, {190, 170}});
  const int items = s->path->items.size();
  point_at(186, 84);
  key(key_v);
  ASSERT_EQ(s->path->items.size(), items + 1);
  bool at_crossing = false;
  for (int i = 0; i < s->path->items.size(); ++i)
    at_crossing |= std::fabs(s->path->items[i]->anchor.x - 190) < 1.5;
  EXPECT_TRUE(at_crossing);
  // No other stroke within the tolerance: nothing.
  point_at(60, 70);
  key(key_v);
  EXPECT_EQ(s->path->items.size(), items + 1);
}

TEST_F(VectorEdit, EDeletesWithUndoAndClearsTheContinuationTarget) {
  c_pen_points* s = paint(line(40, 60, 160, 60));
  point_at(100, 62);
  key(key_g);
  EXPECT_EQ(cv()->continued_stroke, s);
  EXPECT_EQ(cv()->continuation_count, 2);
  const int records = undo_count();
  key(key_e);
  EXPECT_EQ(layer->pen_strokes.size(), 0);
  EXPECT_EQ(cv()->continued_stroke, nullptr);
  EXPECT_EQ(undo_count(), records + 1);
  pic->undo();
  EXPECT_EQ(layer->pen_strokes.size(), 1);
}

TEST_F(VectorEdit, NoKeyActsWhileTheLeftButtonIsHeldOnTheCanvas) {
  paint(line(40, 60, 160, 60));
  point_at(100, 62);
  cv()->left_down = true;
  key(key_e);
  cv()->left_down = false;
  EXPECT_EQ(layer->pen_strokes.size(), 1);
}

// ---- hover and marks ------------------------------------------------------

TEST_F(VectorEdit, HoverDropsASelectionThePointerLeftOnlyWithAutomaticDeselection) {
  c_pen_points* s = paint(line(40, 60, 160, 60));
  for (bool automatic : {true, false}) {
    SCOPED_TRACE(automatic);
    registry->set_param_bool(30590, automatic);
    point_at(100, 64);
    key(key_f);
    ASSERT_EQ(cv()->selected_strokes.size(), 1u);
    point_at(100, 120);  // 60 pixels away: inside max(100, 2 × 4) but out of the keep box (+40)
    EXPECT_EQ(cv()->selected_strokes.size(), automatic ? 0u : 1u);
    EXPECT_EQ(cv()->vector_edit_mode, automatic ? 1 : 2);
  }
  // Orange anchors while automatic deselection is off, red otherwise.
  c_dib24 buffer;
  buffer.create(240, 180);
  cv()->draw_path_points(buffer, s);
  const c_dpoint a = cv()->canvas_to_view(s->path->items[0]->anchor.x, s->path->items[0]->anchor.y);
  const uint8_t* px = buffer.get_ptr(int(a.x) - 3, int(a.y));
  EXPECT_EQ((std::array<int, 3>{px[2], px[1], px[0]}), (std::array<int, 3>{255, 80, 0}));
  registry->set_param_bool(30590, true);
  cv()->draw_path_points(buffer, s);
  EXPECT_EQ((std::array<int, 3>{px[2], px[1], px[0]}), (std::array<int, 3>{255, 0, 0}));
}

TEST_F(VectorEdit, HoverDropsASelectionBeyondItsReachInsideTheKeepBox) {
  // A diagonal seen at scale 2: its keep box covers the whole window, and the
  // reach is 100 / 2 canvas pixels.
  paint(line(60, 45, 180, 135));
  cv()->set_view(120, 90, 2.0, 0);
  point_at(120, 94);
  key(key_f);
  ASSERT_EQ(cv()->selected_strokes.size(), 1u);
  point_at(150, 110);  // on the line
  EXPECT_EQ(cv()->selected_strokes.size(), 1u);
  point_at(220, 20);  // 58 canvas pixels off the line
  EXPECT_TRUE(cv()->selected_strokes.empty());
  EXPECT_EQ(cv()->vector_edit_mode, 1);
}

// ---- continuation -----------------------------------------------------------

TEST_F(VectorEdit, GOnAnEmptyLayerTurnsContinuationOnAndTheNextStrokeBecomesTheTarget) {
  point_at(100, 100);
  key(key_g);
  EXPECT_EQ(cv()->continuation_count, 1);
  EXPECT_EQ(cv()->continued_stroke, nullptr);
  drag(30, 100, 150, 100);
  ASSERT_EQ(layer->pen_strokes.size(), 1);
  EXPECT_EQ(cv()->continued_stroke, stroke(0));
  EXPECT_EQ(cv()->continuation_count, 2);
  key(key_esc);
  EXPECT_EQ(cv()->continuation_count, 0);
  EXPECT_EQ(cv()->continued_stroke, nullptr);
}

TEST_F(VectorEdit, ShouldJoinFollowsItsRules) {
  struct join_case {
    const char* name;
    std::vector<pen> older, newer;
    bool join;
    const char* debug;
  };
  // The target rises 1 in 10: directions that are never axis-parallel.
  const std::vector<pen> target = line(20, 50, 200, 68);
  const std::vector<join_case> cases = {
      {"a retrace", target, line(24, 53.4, 196, 70.6), false, "@1"},
      {"far start, turned 34 degrees", target, line(40, 55, 101.3, 106.4), false, "@2"},
      {"far start, straight on, within 6 pixels", target, line(40, 55, 100, 61), true, nullptr},
      {"far start, straight on, 10 pixels off", target, line(40, 62, 100, 68), false, "@3"},
      {"continuing from the end", line(20, 50, 120, 60), line(121, 61, 200, 90), true, nullptr},
  };
  for (const join_case& c : cases) {
    SCOPED_TRACE(c.name);
    while (layer->pen_strokes.size()) pic->redo_vec_brush(layer, stroke(0));
    debug.clear();
    paint(c.older);
    paint(c.newer);
    EXPECT_EQ(should_join_strokes(cv()), c.join);
    if (c.debug)
      EXPECT_EQ(debug, std::vector<std::string>{c.debug});
    else
      EXPECT_TRUE(debug.empty());
  }
}

TEST_F(VectorEdit, AJoinMergesOverlapFlattensTheSeamAndUndoes) {
  // The first stroke tapers off at its end, the second starts back over it
  // with a taper of its own.
  std::vector<pen> first = line(20, 80, 140, 80, 2000), second = line(120, 80, 220, 80, 2000);
  for (size_t i = 0; i < 8; ++i) {
    first[first.size() - 1 - i][2] = 250.0 * double(i);
    second[i][2] = 250.0 * double(i);
    first[i][2] = 250.0 * double(i);  // the outer taper, kept
  }
  paint(first);
  paint(second);
  const int records = undo_count();
  const int points = stroke(0)->points.size() + stroke(1)->points.size();
  join_vec_strokes(cv());
  ASSERT_EQ(layer->pen_strokes.size(), 1);
  c_pen_points* joined = stroke(0);
  // The overlap of about 20 pixels (10 points) is merged, not repeated.
  EXPECT_LT(joined->points.size(), points - 6);
  EXPECT_NE(joined->path, nullptr);
  double seam = 4096, start = 4096;
  for (int i = 0; i < joined->points.size(); ++i) {
    const c_pen_point& p = *joined->points[i];
    if (p.x > 110 && p.x < 150) seam = std::min(seam, p.pressure);
    if (p.x < 24) start = std::min(start, p.pressure);
  }
  EXPECT_GT(seam, 1500);  // no dip where the pieces meet
  EXPECT_LT(start, 600);  // the outer taper survives
  EXPECT_EQ(undo_count(), records + 3);  // the paint and two deletions
  for (int i = 0; i < 3; ++i) pic->undo();
  ASSERT_EQ(layer->pen_strokes.size(), 2);
}

TEST_F(VectorEdit, AStrokeDrawnAfterGJoinsTheChosenStrokeWithoutTheTest) {
  paint(line(20, 50, 120, 50));
  point_at(70, 52);
  key(key_g);
  ASSERT_EQ(cv()->continuation_count, 2);
  // A stroke the test would refuse (its target is level, which gives no
  // direction), started next to the target so that the press keeps it.
  drag(70, 60, 130, 120);
  ASSERT_EQ(layer->pen_strokes.size(), 1);
  EXPECT_EQ(cv()->continued_stroke, stroke(0));
  EXPECT_EQ(cv()->reference_stroke, stroke(0));
  EXPECT_EQ(cv()->continuation_count, 3);
}

TEST_F(VectorEdit, HoverAndPressAwayFromTheTargetDropIt) {
  paint(line(20, 50, 120, 50));
  point_at(70, 52);
  key(key_g);
  key(key_esc);
  key(key_g);
  cv()->reference_stroke = nullptr;  // an ordinary target, not the chosen stroke
  // A press 14 pixels from every point and 120 from the end drops it.
  drag(0, 64, 0, 100);
  EXPECT_EQ(cv()->continuation_count, 2);  // reset to 1, then counted
  EXPECT_EQ(cv()->continued_stroke, stroke(1));
  EXPECT_EQ(layer->pen_strokes.size(), 2);
  // The hover drops a target the pointer has left.
  point_at(230, 170);
  EXPECT_EQ(cv()->continued_stroke, nullptr);
  EXPECT_EQ(cv()->continuation_count, 1);
}

// ---- pointer input ----------------------------------------------------------

TEST_F(VectorEdit, PressureDragsMoveTheAnchorPressureByTenPerPixel) {
  stop_clock();
  c_pen_points* s = paint(line(20, 100, 220, 100));
  set_path(s, {{20, 100}, {120, 100}, {220, 100}});
  point_at(120, 100);
  key(key_w);
  struct drag_case {
    double start;
    int dy;
    double expect;
  } cases[] = {{1000, 30, 1300}, {1000, -30, 700}, {4000, 30, 4095}, {200, -30, 0}};
  for (const drag_case& c : cases) {
    SCOPED_TRACE(c.dy);
    vec::c_path_item* m = s->path->items[1];
    m->anchor_pressure = c.start;
    press(121, 101);
    ASSERT_EQ(cv()->picked_kind, 4);
    move(121, 101 + c.dy / 2);
    move(121, 101 + c.dy);
    release(121, 101 + c.dy);
    EXPECT_EQ(m->anchor_pressure, c.expect);
    // The neighbouring samples ramp toward the neighbours' pressures.
    EXPECT_EQ(s->path->items[0]->pressure_samples[2], (3 * c.expect + 1000) / 4);
    EXPECT_EQ(m->pressure_samples[0], (3 * c.expect + 1000) / 4);
  }
}

TEST_F(VectorEdit, HandleAndAnchorDrags) {
  stop_clock();
  c_pen_points* s = paint(line(20, 100, 220, 100));
  set_path(s, {{20, 100}, {120, 100}, {220, 100}});
  vec::c_path_item* m = s->path->items[1];
  point_at(120, 100);
  key(key_f);
  auto reset = [&] {
    m->anchor = {120, 100};
    m->in_handle = {90, 100};
    m->out_handle = {160, 100};
  };
  // In-handle without Shift: the out-handle turns opposite with its length (40).
  reset();
  press(90, 100);
  move(90, 70);
  release(90, 70);
  EXPECT_NEAR(m->in_handle.x, 90, 1e-9);
  EXPECT_NEAR(m->in_handle.y, 70, 1e-9);
  const double len = std::hypot(30, 30);
  EXPECT_NEAR(m->out_handle.x, 120 + 30 / len * 40, 1e-9);
  EXPECT_NEAR(m->out_handle.y, 100 + 30 / len * 40, 1e-9);
  // With Shift the out-handle stays.
  reset();
  press(90, 100);
  key_state.shift = true;
  move(90, 70);
  release(90, 70);
  key_state.shift = false;
  EXPECT_EQ(m->out_handle.x, 160);
  EXPECT_EQ(m->out_handle.y, 100);
  // Anchor with Shift: the anchor stays, the handles mirror about it.
  reset();
  press(120, 100);
  key_state.shift = true;
  move(130, 120);
  release(130, 120);
  key_state.shift = false;
  EXPECT_EQ(m->anchor.x, 120);
  EXPECT_EQ(m->anchor.y, 100);
  EXPECT_NEAR(m->out_handle.x, 130, 1e-9);
  EXPECT_NEAR(m->in_handle.x, 110, 1e-9);
  EXPECT_NEAR(m->in_handle.y, 80, 1e-9);
  // Anchor without Shift: everything moves by the offset; the points follow.
  reset();
  press(120, 100);
  move(125, 110);
  release(125, 110);
  EXPECT_NEAR(m->anchor.y, 110, 1e-9);
  EXPECT_NEAR(m->in_handle.x, 95, 1e-9);
  EXPECT_NEAR(m->out_handle.y, 110, 1e-9);
  EXPECT_LT(s->distance_to(125, 110), 2);
  // A press on nothing picks nothing.
  press(200, 160);
  EXPECT_EQ(cv()->picked_kind, 0);
  release(200, 160);
}

TEST_F(VectorEdit, StaleDragEventsAreIgnored) {
  stop_clock();
  c_pen_points* s = paint(line(20, 100, 220, 100));
  set_path(s, {{20, 100}, {120, 100}, {220, 100}});
  vec::c_path_item* m = s->path->items[1];
  point_at(120, 100);
  key(key_w);
  m->anchor_pressure = 1000;
  press(120, 100);
  ASSERT_EQ(cv()->picked_kind, 4);
  // The last message is the press; 150 ms later a drag computed from it is stale.
  now += 150;
  cv()->pen_drag(120, 130, 0);
  EXPECT_EQ(m->anchor_pressure, 1000);
  // A fresh event is taken.
  move(120, 130);
  EXPECT_EQ(m->anchor_pressure, 1300);
  release(120, 130);
}

}  // namespace
}  // namespace paint::test
