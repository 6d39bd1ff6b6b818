// Rulers on the canvas through synthesised window input: defining each kind
// with Shift, strokes pulled onto the ruler by the brush engine, the hover
// previews, the perspective grid's four clicks, the right-button gestures and
// the axis command.
#include "canvas_test_util.h"

#include <functional>

#include "tools/grid.h"

namespace paint::test {
namespace {

constexpr int key_shift = 16;
constexpr double pi = 3.141592653589793;

class CanvasRulers : public canvas_fixture {
protected:
  void SetUp() override {
    canvas_fixture::SetUp();
    use_tool(tool_brush);
    open_view();
    pic->rulers_shown = 1;
  }
  void set_kind(int kind) { registry->set_param_double(30501, kind); }
  void shift_drag(int x0, int y0, int x1, int y1) {
    key_state.shift = true;
    drag(x0, y0, x1, y1);
    key_state.shift = false;
  }
  void shift_click(int x, int y) {
    key_state.shift = true;
    press(x, y);
    release(x, y);
    key_state.shift = false;
  }
  void hover(int x, int y) { move(x, y, Qt::NoButton); }
  // The first point with Shift, the others plain.
  void click_shift_and(const std::vector<std::pair<int, int>>& points) {
    shift_click(points[0].first, points[0].second);
    for (size_t i = 1; i < points.size(); ++i) {
      press(points[i].first, points[i].second);
      release(points[i].first, points[i].second);
    }
  }
  // The number of painted pixels, and the largest distance of one from the
  // shape (distance(x, y) of the pixel centre).
  std::pair<int, double> painted(const std::function<double(double, double)>& distance) {
    int count = 0;
    double farthest = 0;
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x)
        if (alpha_at(x, y) > 0) {
          ++count;
          farthest = std::max(farthest, distance(x + 0.5, y + 0.5));
        }
    return {count, farthest};
  }
  SubPath* shape() { return pic->work_sub_path; }
  c_path_point anchor(int i) { return shape()->items[i]->anchor; }
};

// Within the brush's radius (size 6) and a pixel of antialiasing.
constexpr double near_enough = 5;

TEST_F(CanvasRulers, AShiftDragDefinesALineAndAPlainStrokeSnapsToIt) {
  set_kind(1);
  shift_drag(20, 40, 200, 40);
  EXPECT_EQ(painted([](double, double) { return 0.0; }).first, 0);  // defining paints nothing
  EXPECT_EQ(engine->ruler_mode, 1);
  EXPECT_EQ(engine->ruler_x1, 20);
  EXPECT_EQ(engine->ruler_y1, 40);
  EXPECT_EQ(engine->ruler_x2, 200);
  EXPECT_EQ(engine->ruler_y2, 40);
  ASSERT_NE(shape(), nullptr);
  ASSERT_EQ(shape()->items.size(), 2);
  EXPECT_EQ(anchor(1).x, 200);

  drag(30, 100, 180, 140);
  const auto [count, farthest] = painted([](double, double y) { return std::fabs(y - 40); });
  EXPECT_GT(count, 100);
  EXPECT_LE(farthest, near_enough);
}

TEST_F(CanvasRulers, TheLockedAngleHoldsTheSecondPointOnItsLine) {
  set_kind(1);
  registry->set_param_bool(30505, true);
  registry->set_param_double(30504, 90);
  shift_drag(100, 100, 160, 40);
  // Projected onto the upright line through A.
  EXPECT_NEAR(engine->ruler_x2, 100, 1e-9);
  EXPECT_NEAR(engine->ruler_y2, 40, 1e-9);
}

TEST_F(CanvasRulers, TheParallelKindSnapsThroughTheLastHoverPoint) {
  set_kind(2);
  shift_drag(20, 40, 200, 40);
  hover(100, 120);
  ASSERT_EQ(shape()->items.size(), 2);
  EXPECT_DOUBLE_EQ(anchor(0).x, 20);
  EXPECT_DOUBLE_EQ(anchor(0).y, 120);
  EXPECT_DOUBLE_EQ(anchor(1).x, 200);
  EXPECT_EQ(engine->ruler_y1, 120);
  EXPECT_EQ(engine->ruler_y2, 120);

  drag(100, 120, 180, 150);
  const auto [count, farthest] = painted([](double, double y) { return std::fabs(y - 120); });
  EXPECT_GT(count, 50);
  EXPECT_LE(farthest, near_enough);
}

TEST_F(CanvasRulers, ACircleAndAConcentricCirclePullAStrokeOntoThemselves) {
  for (int kind : {4, 9}) {
    SCOPED_TRACE(kind);
    set_kind(kind);
    if (kind == 4) {
      shift_drag(120, 90, 170, 90);  // radius 50 about the centre
      EXPECT_EQ(engine->ruler_mode, 4);
    } else {
      shift_click(120, 90);
      hover(120, 140);  // the circle through the pointer, radius 50
      EXPECT_EQ(engine->ruler_mode, 4);
      EXPECT_EQ(pic->work_path->sub_paths.size(), 1);
    }
    drag(165, 90, 120, 135);
    const auto [count, farthest] =
        painted([](double x, double y) { return std::fabs(std::hypot(x - 120, y - 90) - 50); });
    EXPECT_GT(count, 50);
    EXPECT_LE(farthest, near_enough);
    // The straight line's middle stays clean.
    EXPECT_EQ(alpha_at(142, 112), 0);
    pic->undo();
  }
}

TEST_F(CanvasRulers, TheEllipseKindIsCentredOnThePress) {
  set_kind(6);
  shift_drag(120, 90, 180, 120);
  EXPECT_EQ(engine->ruler_mode, 6);
  // Inscribed in the box (60, 60) – (180, 120).
  double left = 1e9, right = -1e9;
  for (int i = 0; i < shape()->items.size(); ++i) {
    left = std::min(left, anchor(i).x);
    right = std::max(right, anchor(i).x);
  }
  EXPECT_DOUBLE_EQ(left, 60);
  EXPECT_DOUBLE_EQ(right, 180);
}

TEST_F(CanvasRulers, ACommittedCurveRulerPullsAStroke) {
  set_kind(5);
  key_state.shift = true;
  for (auto [x, y] : {std::pair{40, 120}, {120, 80}, {200, 120}}) {
    press(x, y);
    release(x, y);
  }
  EXPECT_TRUE(cv()->curve_ruler_input());
  key_state.shift = false;
  cv()->key_up(key_shift);
  EXPECT_FALSE(cv()->curve_ruler_input());
  SubPath* curve = pic->input_sub_path;
  ASSERT_NE(curve, nullptr);
  ASSERT_EQ(curve->items.size(), 3);
  EXPECT_EQ(painted([](double, double) { return 0.0; }).first, 0);

  // Under the arch, where the nearest point moves along the curve without
  // jumping from one side to the other.
  drag(60, 100, 180, 100);
  EXPECT_EQ(engine->ruler_mode, 5);
  auto distance = [curve](double x, double y) {
    double d = 1e9;
    for (int i = 0; i + 1 < curve->items.size(); ++i) {
      const c_path_item* a = curve->items[i];
      const c_path_item* b = curve->items[i + 1];
      d = std::min(d, bezier_distance(a->anchor, a->out_handle, b->in_handle, b->anchor, {x, y}));
    }
    return d;
  };
  const auto [count, farthest] = painted(distance);
  EXPECT_GT(count, 50);
  EXPECT_LE(farthest, near_enough + 2);  // the distance measure is within two units
  EXPECT_EQ(alpha_at(120, 100), 0);
}

TEST_F(CanvasRulers, FocusLinesRunFromAThroughThePointerToTheCanvasEdge) {
  set_kind(3);
  shift_click(120, 90);
  EXPECT_EQ(engine->ruler_mode, 3);
  EXPECT_EQ(engine->ruler_x1, 120);
  hover(120, 90);  // on A: nothing is extended
  ASSERT_EQ(shape()->items.size(), 2);
  EXPECT_EQ(anchor(0).x, 120);
  EXPECT_EQ(anchor(1).x, 120);
  EXPECT_EQ(anchor(1).y, 90);
  hover(130, 90);
  EXPECT_EQ(anchor(1).x, 250);  // 130 + 12 × 10: the first step past 240
  EXPECT_EQ(engine->ruler_x2, 130);

  // A pointer a hair from A still ends at once, past the edge.
  const c_dpoint end = focus_line_end(c_dpoint(0, 0), c_dpoint(1e-9, 0), 100, 100);
  EXPECT_GT(end.x, 100);
  EXPECT_LT(end.x, 100 + 2e-9);
  EXPECT_EQ(focus_line_end(c_dpoint(5, 5), c_dpoint(300, 5), 100, 100).x, 300);  // outside already
}

TEST_F(CanvasRulers, APerspectiveGridNeedsAShiftClickAndThreeMore) {
  for (int kind : {7, 8}) {
    SCOPED_TRACE(kind);
    set_kind(kind);
    pic->set_grid(nullptr, nullptr);
    click_shift_and(kind == 7 ? std::vector<std::pair<int, int>>{{120, 10}, {40, 160}, {200, 160}, {100, 60}}
                              : std::vector<std::pair<int, int>>{{40, 40}, {200, 40}, {200, 160}, {40, 160}});
    ASSERT_NE(pic->grid, nullptr);
    EXPECT_EQ(cv()->grid_point_count, 0);
    EXPECT_GT(pic->work_path->sub_paths.size(), 2);
    // The next hover makes the nearest line of the current set the engine's line.
    hover(120, 100);
    EXPECT_GE(engine->ruler_mode, 1);
    EXPECT_LE(engine->ruler_mode, 3);
  }
  EXPECT_EQ(painted([](double, double) { return 0.0; }).first, 0);
}

TEST_F(CanvasRulers, RightButtonGesturesChangeOnlyTheKindsThatHaveAShape) {
  for (bool c_key_state::*key : {&c_key_state::alt, &c_key_state::space, &c_key_state::ctrl}) {
    for (int kind = 1; kind <= 9; ++kind) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " key " << (key == &c_key_state::alt ? "alt" : key == &c_key_state::space ? "space" : "ctrl"));
      set_kind(kind);
      cv()->remove_ruler_shape();
      SubPath* s = cv()->start_ruler_shape();
      s->add_item({100, 90}, {100, 90}, {100, 90}, 4095, 2);
      s->add_item({140, 90}, {140, 90}, {140, 90}, 4095, 2);
      engine->ruler_x1 = engine->ruler_x2 = -1;
      key_state = c_key_state{};
      key_state.*key = true;
      press(120, 90, Qt::RightButton);
      move(120, 150, Qt::RightButton);
      release(120, 150, Qt::RightButton);
      key_state = c_key_state{};
      const bool fixed = kind == 2 || kind == 3 || kind == 9;
      const bool moved = anchor(0).x != 100 || anchor(0).y != 90 || anchor(1).x != 140 || anchor(1).y != 90;
      EXPECT_EQ(moved, !fixed);
      if (kind == 1) {
        EXPECT_EQ(engine->ruler_x1, anchor(0).x);
        EXPECT_EQ(engine->ruler_y2, anchor(1).y);
      }
      if (fixed || kind != 1) continue;
      if (key == &c_key_state::space) {
        EXPECT_DOUBLE_EQ(anchor(0).y, 150);  // moved down by 60
      } else if (key == &c_key_state::alt) {
        // Turned by 60 half-degrees about the press point (120, 90).
        EXPECT_NEAR(anchor(1).x, 120 + 20 * std::cos(pi / 6), 1e-9);
        EXPECT_NEAR(anchor(1).y, 90 + 20 * std::sin(pi / 6), 1e-9);
      } else {
        EXPECT_NEAR(anchor(1).x, 120 + 20 * std::pow(1.0101010101010102, 60), 1e-9);
      }
    }
  }
  EXPECT_EQ(cv()->press_tool_id, 0);  // the gesture ends with its button
}

TEST_F(CanvasRulers, TheAxisCommandTurnsBAboutA) {
  set_kind(1);
  shift_drag(50, 50, 80, 50);
  cv()->change_ruler_axis();
  EXPECT_DOUBLE_EQ(cv()->ruler_b.x, 50);
  EXPECT_DOUBLE_EQ(cv()->ruler_b.y, 80);
  EXPECT_EQ(engine->ruler_mode, 1);
  EXPECT_EQ(engine->ruler_y2, 80);
  EXPECT_DOUBLE_EQ(anchor(1).y, 80);
}

TEST_F(CanvasRulers, WithTheRulersOffNothingSnaps) {
  set_kind(1);
  shift_drag(20, 40, 200, 40);
  pic->rulers_shown = 0;
  drag(30, 100, 180, 140);
  EXPECT_GT(alpha_at(105, 120), 0);
  EXPECT_EQ(alpha_at(105, 40), 0);
}

}  // namespace
}  // namespace paint::test
