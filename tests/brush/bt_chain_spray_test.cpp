// Brushes that place their own dots: the p4 chains anchored at the first dab
// and the a1 spray cone that follows the pen's tilt.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/services.h"
#include "brush/engine/brush_engine.h"
#include "brush/types/bt_a1.h"
#include "brush/types/bt_p4.h"
#include "brush_test_util.h"
#include "picture/ports/view_values.h"

namespace paint {
namespace {

constexpr double pi = 3.14159265358979323846;

struct dot {
  double x, y, r;
};

// Records the dots instead of drawing them.
template <class T>
struct probe : T {
  std::vector<dot> dots;
  void draw_symmetric(c_paper*, double x, double y, double r, const c_rgb&) override { dots.push_back({x, y, r}); }
};

struct view : c_view_values {
  double angle(PicView*) override { return rotation; }
  bool mirror(PicView*) override { return mirrored; }
  double rotation = 0;
  bool mirrored = false;
};

class DotBrushes : public ::testing::Test {
protected:
  DotBrushes() {
    auto v = std::make_unique<view>();
    views = v.get();
    services.add<c_view_values>(std::move(v));
    engine = std::make_unique<BrushEngine>();
  }
  c_services services;
  test::test_settings settings;
  view* views = nullptr;
  std::unique_ptr<BrushEngine> engine;
};

TEST_F(DotBrushes, P4ChainsAreFixedAtTheFirstDab) {
  probe<c_bt_p4> p4;
  p4.engine = engine.get();
  for (int op = 0; op < 2; ++op) {
    p4.begin_paint();
    p4.dots.clear();
    p4.draw_dab(nullptr, 100, 100, 10, c_rgb(0, 0, 0));
    p4.draw_dab(nullptr, 300, 50, 25, c_rgb(0, 0, 0));  // moves nothing
    ASSERT_EQ(p4.dots.size(), 110u);
    for (int i = 0; i < 55; ++i) {
      EXPECT_EQ(p4.dots[i].x, p4.dots[55 + i].x);
      EXPECT_EQ(p4.dots[i].y, p4.dots[55 + i].y);
      EXPECT_EQ(p4.dots[i].r, p4.dots[55 + i].r);
    }
    // Chain 2: (100, 100), (120, 110), (140, 120) …; its nodes grow by 1.2 from
    // a tenth of the first dab's radius.
    for (int k = 0; k < 11; ++k) {
      const dot& d = p4.dots[2 * 11 + k];
      EXPECT_EQ(d.x, 100 + 20 * k);
      EXPECT_EQ(d.y, 100 + 10 * k);
      EXPECT_NEAR(d.r, 10 * 0.1 * std::pow(1.2, k), 1e-12);
    }
    EXPECT_EQ(p4.dots[54].x, 100 + 400);  // chain 4, node 10
  }
  // A new operation anchors anew.
  p4.begin_paint();
  p4.dots.clear();
  p4.draw_dab(nullptr, 7, 8, 10, c_rgb(0, 0, 0));
  EXPECT_EQ(p4.dots[0].x, 7);
  EXPECT_EQ(p4.dots[0].y, 8);
}

// The mean of the dots and the largest distance of a dot from a point.
struct spread {
  double mx = 0, my = 0, reach = 0;
};
spread spread_of(const std::vector<dot>& dots, double cx, double cy) {
  spread s;
  for (const dot& d : dots) {
    s.mx += d.x / dots.size(), s.my += d.y / dots.size();
    s.reach = std::max(s.reach, std::hypot(d.x - cx, d.y - cy));
  }
  return s;
}

TEST_F(DotBrushes, A1SprayFollowsThePensTilt) {
  const double R = 12, x = 200, y = 150;
  const int n = int(R / 1.2);
  struct row {
    int azimuth, altitude;
    bool mirrored;
    double rotation;
    double direction;  // where the cone's centre lies from the pen point, radians
  } rows[] = {
      {0, 0, false, 0, pi / 2},
      {450, 0, false, 0, pi / 4 + pi / 2},
      {450, 0, true, 0, 2 * pi - pi / 4 + pi / 2},
      {450, 0, false, pi / 4, pi / 2},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.azimuth + c.rotation + c.mirrored);
    probe<c_bt_a1> a1;
    a1.engine = engine.get();
    engine->pen_azimuth_ = c.azimuth;
    engine->pen_altitude_ = c.altitude;
    views->mirrored = c.mirrored;
    views->rotation = c.rotation;
    a1.draw_dab(nullptr, x, y, R, c_rgb(0, 0, 0));
    ASSERT_GT(a1.dots.size(), 20u);
    // Flat on the paper the cone's centre lies 10 R away; its lattice reaches
    // 10 R + 0.6 n around it, and dots never lie beyond 11 R of the pen.
    const double cx = x + 10 * R * std::cos(c.direction), cy = y + 10 * R * std::sin(c.direction);
    const spread around_centre = spread_of(a1.dots, cx, cy), around_pen = spread_of(a1.dots, x, y);
    EXPECT_LE(around_centre.reach, 10 * R + 0.6 * n * std::sqrt(2.0) + 1e-9);
    EXPECT_LT(around_pen.reach, 11 * R);
    // The dots lean from the pen toward the centre.
    const double along = (around_pen.mx - x) * std::cos(c.direction) + (around_pen.my - y) * std::sin(c.direction);
    const double across = -(around_pen.mx - x) * std::sin(c.direction) + (around_pen.my - y) * std::cos(c.direction);
    EXPECT_GT(along, 2 * R);
    EXPECT_LT(std::fabs(across), R);
    for (const dot& d : a1.dots) ASSERT_EQ(d.r, 1.2);
  }
}

TEST_F(DotBrushes, A1UprightSpraysADiscAroundThePen) {
  probe<c_bt_a1> a1;
  a1.engine = engine.get();
  engine->pen_azimuth_ = 1234;
  engine->pen_altitude_ = 900;
  const double R = 24, x = 80, y = 60;
  for (int i = 0; i < 20; ++i) a1.draw_dab(nullptr, x, y, R, c_rgb(0, 0, 0));
  ASSERT_GT(a1.dots.size(), 200u);
  const spread s = spread_of(a1.dots, x, y);
  EXPECT_LE(s.reach, 0.6 * int(R / 1.2) * std::sqrt(2.0));
  EXPECT_NEAR(s.mx, x, 1.0);
  EXPECT_NEAR(s.my, y, 1.0);
  // Dots thin out away from the pen point: the inner half has more of them per area.
  int inner = 0, outer = 0;
  for (const dot& d : a1.dots) (std::hypot(d.x - x, d.y - y) < 6 ? inner : outer)++;
  // The inner disc (radius 6) is a quarter of the 12-pixel disc: evenly spread
  // dots would give inner × 3 = outer.
  EXPECT_GT(inner * 5, outer * 2);
}

TEST_F(DotBrushes, A1SmallDabsAndTheProjection) {
  probe<c_bt_a1> a1;
  a1.engine = engine.get();
  engine->pen_altitude_ = 900;
  a1.draw_dab(nullptr, 10, 10, 1.0, c_rgb(0, 0, 0));
  EXPECT_TRUE(a1.dots.empty());
  // The projection: one dot 3 R / max(t, 0.1) along (ex, ey).
  a1.project_dab(nullptr, 10, 20, 4, 0.6, -0.8, 0.5, 2.5, c_rgb(0, 0, 0));
  a1.project_dab(nullptr, 10, 20, 4, 1, 0, 0, 1, c_rgb(0, 0, 0));
  ASSERT_EQ(a1.dots.size(), 2u);
  EXPECT_NEAR(a1.dots[0].x, 10 + 24 * 0.6, 1e-12);
  EXPECT_NEAR(a1.dots[0].y, 20 - 24 * 0.8, 1e-12);
  EXPECT_EQ(a1.dots[0].r, 2.5);
  EXPECT_NEAR(a1.dots[1].x, 10 + 120, 1e-9);
}

}  // namespace
}  // namespace paint
