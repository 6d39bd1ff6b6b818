#include "tools/trace/conv_vec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace paint;

namespace {

// Every cubic starts where the one before it ended, on a traced point.
void expect_chained(const c_conv_vec& v) {
  const auto& cubics = v.cubics();
  for (size_t i = 0; i < cubics.size(); ++i) {
    const c_cv_bezier& c = *cubics[i];
    bool start_traced = false, end_traced = false;
    for (const auto& p : v.points()) {
      start_traced |= p->x == c.x0 && p->y == c.y0;
      end_traced |= p->x == c.x3 && p->y == c.y3;
    }
    EXPECT_TRUE(start_traced && end_traced) << "cubic " << i;
    if (i > 0) {
      EXPECT_EQ(c.x0, cubics[i - 1]->x3) << "cubic " << i;
      EXPECT_EQ(c.y0, cubics[i - 1]->y3) << "cubic " << i;
    }
  }
}

TEST(CurveTracer, AddPointStoresOneOfEachRun) {
  c_conv_vec v;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  v.add_point(1.5, 2.25, 0.5);
  v.add_point(1.5, 2.25, 0.7);     // same position: dropped
  v.add_point(1.5001, 2.2501, 1);  // same 1/256 pixel after truncation: dropped
  v.add_point(nan, 3, 1);          // not a position: dropped
  v.add_point(4, inf, 1);
  v.add_point(3, 3, 1);
  v.add_point(1.5, 2.25, 1);  // back at the first position: kept
  v.add_point(-0.9, 1e300, 1);  // far off: saturates, never undefined
  ASSERT_EQ(v.points().size(), 4u);
  EXPECT_EQ(v.points()[0]->x, 384);
  EXPECT_EQ(v.points()[0]->y, 576);
  EXPECT_EQ(v.points()[0]->pressure, 0.5);
  EXPECT_EQ(v.points()[1]->x, 768);
  EXPECT_EQ(v.points()[2]->x, 384);
  EXPECT_EQ(v.points()[3]->x, -230);  // toward zero
  EXPECT_EQ(v.points()[3]->y, std::numeric_limits<int32_t>::max());

  v.clear();
  EXPECT_TRUE(v.points().empty());
  v.add_point(1.5, 2.25, 0);  // an empty tracer compares with nothing
  EXPECT_EQ(v.points().size(), 1u);
}

TEST(CurveTracer, TangentsAndTooFewPoints) {
  c_conv_vec v;
  v.add_point(0, 0, 1);
  v.convert();  // one point: nothing
  EXPECT_TRUE(v.cubics().empty());
  EXPECT_EQ(v.points()[0]->tangent_x, 0);

  v.add_point(1, 0, 1);
  v.convert();  // two points: tangents, but no cubic
  EXPECT_TRUE(v.cubics().empty());
  EXPECT_EQ(v.points()[0]->tangent_x, 1);
  EXPECT_EQ(v.points()[1]->tangent_x, 1);

  // A right angle: the middle tangent halves it; a reversal cancels to zero.
  v.clear();
  for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {1, 1}, {1, 0}}) v.add_point(x, y, 1);
  v.convert();
  const auto& p = v.points();
  EXPECT_NEAR(p[1]->tangent_x, std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(p[1]->tangent_y, std::sqrt(0.5), 1e-12);
  EXPECT_EQ(p[2]->tangent_x, 0);
  EXPECT_EQ(p[2]->tangent_y, 0);
  EXPECT_EQ(p[3]->tangent_y, -1);
  // Four points fit in one range of at least 3 without the coverage test.
  ASSERT_EQ(v.cubics().size(), 1u);
  expect_chained(v);
}

TEST(CurveTracer, StraightLineIsOneCubic) {
  c_conv_vec v;
  for (int i = 0; i < 80; ++i) v.add_point(10 + 1.5 * i, 20 + 0.75 * i, 1);
  v.convert();
  ASSERT_EQ(v.cubics().size(), 1u);
  const c_cv_bezier& c = *v.cubics()[0];
  EXPECT_EQ(c.x0, 10 * 256);
  EXPECT_EQ(c.y0, 20 * 256);
  EXPECT_EQ(c.x3, v.points().back()->x);
  EXPECT_EQ(c.y3, v.points().back()->y);
  EXPECT_EQ(c.points.size(), 80);
  EXPECT_GE(c.coverage, 80 * 19 / 20);
  // The handles lie on the line.
  EXPECT_NEAR(double(c.y1 - c.y0) / (c.x1 - c.x0), 0.5, 1e-3);
  EXPECT_NEAR(double(c.y3 - c.y2) / (c.x3 - c.x2), 0.5, 1e-3);
}

TEST(CurveTracer, SharpCornerSplitsAtOrBeforeIt) {
  // Out along x, then sharply back towards the start.
  c_conv_vec v;
  const int corner = 40;
  for (int i = 0; i <= corner; ++i) v.add_point(i * 2.0, 0, 1);
  for (int i = 1; i <= 40; ++i) v.add_point(corner * 2.0 - i * 1.6, i * 1.2, 1);
  v.convert();
  const auto& cubics = v.cubics();
  ASSERT_GE(cubics.size(), 2u);
  // The first cubic ends at or before the corner, on the outward run.
  EXPECT_EQ(cubics[0]->y3, 0);
  EXPECT_LE(cubics[0]->x3, corner * 2 * 256);
  expect_chained(v);
  // Every accepted cubic of more than five points covers 95 % of them.
  for (const auto& c : cubics) {
    if (c->points.size() > 5) {
      EXPECT_GE(c->coverage, c->points.size() * 19 / 20);
    }
  }
  // The chain reaches the end of the line or stops one or two points short.
  EXPECT_GE(v.range_start, int(v.points().size()) - 3);
}

TEST(CurveTracer, FarAwayPointsStayDefined) {
  // Positions at the ends of the integer range (saturated) must not overflow
  // the midpoints, chords or handles.
  c_conv_vec v;
  for (int i = 0; i < 20; ++i) v.add_point(i % 2 ? 1e12 : -1e12, i * 1e11, 1);
  v.add_point(0, 0, 1);
  v.convert();
  expect_chained(v);
  for (const auto& c : v.cubics()) EXPECT_FALSE(c->points.empty());
}

}  // namespace
