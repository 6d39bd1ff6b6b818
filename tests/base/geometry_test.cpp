/*
 * Tests the plane geometry helpers against values worked out by hand: vectors, angles, lines and
 * their crossings, curve handles, disc masks and a running average. Much of it pins down what the
 * functions return where the mathematics has no answer, such as the direction of a zero vector or
 * the crossing of parallel lines. Exact comparison is used where the arithmetic allows it, and a
 * small tolerance where sines, cosines or angle differences leave rounding errors. The last test
 * asks the platform for its memory load.
 */
#include "base/math/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace paint;

namespace {
constexpr double pi = 3.14159265358979323846;
}

TEST(Geometry, VectorsAndPoints) {
  EXPECT_DOUBLE_EQ(vec_length({3, 4}), 5);
  c_dvector s = vec_add({1, 2}, {3, -5});
  EXPECT_EQ(s.x, 4);
  EXPECT_EQ(s.y, -3);
  c_dvector n = vec_normalize(3, 4);
  EXPECT_DOUBLE_EQ(n.x, 0.6);
  EXPECT_DOUBLE_EQ(n.y, 0.8);
  // A zero vector has no direction; it comes back as zero instead of being divided by its length.
  c_dvector z = vec_normalize(0, 0);
  EXPECT_EQ(z.x, 0);
  EXPECT_EQ(z.y, 0);
  EXPECT_DOUBLE_EQ(point_distance(1, 1, 4, 5), 5);
  c_dpoint a = point_add(1, 2, 3, 4);
  EXPECT_EQ(a.x, 4);
  EXPECT_EQ(a.y, 6);
  // Second point minus first: (3 - 1, 7 - 2).
  c_dvector d = point_diff(1, 2, 3, 7);
  EXPECT_EQ(d.x, 2);
  EXPECT_EQ(d.y, 5);
  // The turn is about the origin, and a positive angle leads from the x axis towards the y axis.
  c_dpoint r = point_rotate(1, 0, pi / 2);
  EXPECT_NEAR(r.x, 0, 1e-12);
  EXPECT_NEAR(r.y, 1, 1e-12);
}

TEST(Geometry, AnglesTable) {
  struct vector_case {
    double x, y, angle;
  };
  for (auto c : {vector_case{0, 1, pi / 2}, vector_case{0, -1, -pi / 2}, vector_case{-1, 0, pi},
                 vector_case{0, 0, 0}, vector_case{1, 0, 0}, vector_case{1, -1, -pi / 4}})
    EXPECT_DOUBLE_EQ(vector_angle(c.x, c.y), c.angle) << c.x << "," << c.y;

  struct between_case {
    double p1x, p1y, p2x, p2y, cx, cy, angle;
  };
  const between_case cases[] = {
      {1, 0, 0, 1, 0, 0, pi / 2},         // a quarter turn
      {0, 1, 1, 0, 0, 0, -pi / 2},        // the other way
      {1, 0, 0, -1, 0, 0, 3 * pi / 2},    // directions measured in 0 ... 2 pi
      {0, -1, 1, 0, 0, 0, -3 * pi / 2},
      {3, 2, 1, 2, 2, 2, pi},             // about a centre off the origin
      {2, 2, 5, 5, 2, 2, 0},              // p1 on the centre
      {1, 1, 2, 2, 0, 0, 0},              // same direction
  };
  // The result is the direction of p2 minus that of p1, not wrapped to the shorter way: from (1,
  // 0) to (0, -1) it is 3 pi / 2 and not -pi / 2. A p1 on the centre gives 0, although p2 lies at
  // pi / 4 there.
  for (const auto& c : cases)
    EXPECT_NEAR(angle_between(c.p1x, c.p1y, c.p2x, c.p2y, c.cx, c.cy), c.angle, 1e-12)
        << c.p1x << "," << c.p1y << " " << c.p2x << "," << c.p2y;
}

TEST(Geometry, LineConstructions) {
  c_line_equation zero;
  EXPECT_EQ(zero.slope, 0);
  EXPECT_FALSE(zero.vertical);
  // Slope (5 - 1) / (3 - 1) = 2, intercept 1 - 2 * 1 = -1.
  c_line_equation l = line_from_points(1, 1, 3, 5);
  EXPECT_EQ(l.slope, 2);
  EXPECT_EQ(l.intercept, -1);
  EXPECT_FALSE(l.vertical);
  // With equal x values there is no slope to divide out, so the flag and x describe the line and
  // slope stays 0.
  c_line_equation v = line_from_points(2, 0, 2, 9);
  EXPECT_TRUE(v.vertical);
  EXPECT_EQ(v.x, 2);
  EXPECT_EQ(v.slope, 0);
  // Slope -1 / 2, and through (1, 1) the intercept is 1 + 0.5.
  c_line_equation p = perpendicular_through_point(l, 1, 1);
  EXPECT_EQ(p.slope, -0.5);
  EXPECT_EQ(p.intercept, 1.5);
  c_line_equation h = perpendicular_through_point(v, 7, 3);
  EXPECT_FALSE(h.vertical);
  EXPECT_EQ(h.slope, 0);
  EXPECT_EQ(h.intercept, 3);
  // A horizontal line has slope 0, whose negative reciprocal does not exist, so the result must
  // switch to the vertical form.
  c_line_equation pv = perpendicular_through_point(line_from_points(0, 4, 1, 4), 6, 0);
  EXPECT_TRUE(pv.vertical);
  EXPECT_EQ(pv.x, 6);
  c_line_equation t = line_through_point(3, false, 1, 1);
  EXPECT_EQ(t.intercept, -2);
  // With the vertical flag set, the slope of 3 plays no part and x comes from the point.
  c_line_equation tv = line_through_point(3, true, 5, 1);
  EXPECT_TRUE(tv.vertical);
  EXPECT_EQ(tv.x, 5);
}

TEST(Geometry, LineIntersectionTable) {
  auto line = [](double slope, double intercept) { return line_through_point(slope, false, 0, intercept); };
  auto vert = [](double x) { return line_through_point(0, true, x, 0); };
  struct cross_case {
    const char* name;
    c_line_equation a, b;
    double x, y;
  };
  // Lines without a single crossing still give a point: parallel ones give x = 0 with the first
  // line's intercept, two vertical ones the origin. A caller cannot tell these from a real
  // crossing. In the last row 5 = 0.5 * x + 1 gives x = 8.
  const cross_case cases[] = {
      {"y=x and y=-x+2", line(1, 0), line(-1, 2), 1, 1},
      {"parallel", line(1, 3), line(1, 0), 0, 3},
      {"vertical second", line(2, 0), vert(4), 4, 8},
      {"vertical first", vert(4), line(2, 0), 4, 8},
      {"both vertical", vert(1), vert(2), 0, 0},
      {"horizontal and slope", line(0, 5), line(0.5, 1), 8, 5},
  };
  for (const auto& c : cases) {
    c_dpoint p = line_intersection(c.a, c.b);
    EXPECT_DOUBLE_EQ(p.x, c.x) << c.name;
    EXPECT_DOUBLE_EQ(p.y, c.y) << c.name;
  }
}

TEST(Geometry, SmoothHandlesTable) {
  struct handle_case {
    const char* name;
    c_dpoint p0, p1, p2, p3;
    c_dpoint h1, h2;
  };
  // In these cases a handle is s times the shorter of the two segments meeting at its point. With
  // outer segments of 0.5 and 0.25 around a middle one of 2, the handles are 0.5 * s and 0.25 * s
  // long.
  const double s = 0.3889;
  const handle_case cases[] = {
      {"collinear, evenly spaced", {0, 0}, {1, 0}, {2, 0}, {3, 0}, {1.3889, 0}, {1.6111, 0}},
      // Shorter neighbouring segments bound the handle length.
      {"short outer segments", {0.5, 0}, {1, 0}, {3, 0}, {3.25, 0}, {1 + 0.5 * s, 0}, {3 - 0.25 * s, 0}},
      // A right-angle corner at p1 keeps the full length along the bisector.
      {"right angle", {1, -1}, {1, 0}, {2, 0}, {3, 0},
       {1 + s * std::sqrt(0.5), s * std::sqrt(0.5)}, {2 - s, 0}},
      // A 45-degree corner halves the handle (a / (pi / 2) = 0.5); the tangent
      // bisects the turn and points 67.5 degrees below the x axis.
      {"sharp turn", {1 + std::sqrt(0.5), std::sqrt(0.5)}, {1, 0}, {2, 0}, {3, 0},
       {1 + s * 0.5 * std::cos(3 * pi / 8), -s * 0.5 * std::sin(3 * pi / 8)}, {2 - s, 0}},
  };
  for (const auto& c : cases) {
    c_dpoint h1, h2;
    smooth_handles(c.p0, c.p1, c.p2, c.p3, h1, h2);
    EXPECT_NEAR(h1.x, c.h1.x, 1e-9) << c.name;
    EXPECT_NEAR(h1.y, c.h1.y, 1e-9) << c.name;
    EXPECT_NEAR(h2.x, c.h2.x, 1e-9) << c.name;
    EXPECT_NEAR(h2.y, c.h2.y, 1e-9) << c.name;
  }
}

TEST(Geometry, DiscMasks) {
  struct disc_case {
    int r;
    std::vector<const char*> rows;
  };
  // The expected cells are those with dx * dx + dy * dy <= r * r. For r = 3 the offset (2, 2)
  // gives 8 and is set, while (3, 1) gives 10 and is not.
  const disc_case cases[] = {
      {0, {"1"}},
      {1, {"010", "111", "010"}},
      {2, {"00100", "01110", "11111", "01110", "00100"}},
      {3, {"0001000", "0111110", "0111110", "1111111", "0111110", "0111110", "0001000"}},
  };
  for (const auto& c : cases) {
    // Three spare bytes per row, prefilled with 9, show whether the function writes past the
    // width.
    int n = 2 * c.r + 1, stride = n + 3;
    std::vector<unsigned char> mask(size_t(stride * n), 9);
    make_disc(mask.data(), n, n, stride, c.r);
    for (int y = 0; y < n; ++y) {
      std::string row;
      for (int x = 0; x < n; ++x) row += char('0' + mask[size_t(y * stride + x)]);
      EXPECT_EQ(row, c.rows[size_t(y)]) << "r=" << c.r << " row " << y;
      EXPECT_EQ(mask[size_t(y * stride + n)], 9);  // padding untouched
    }
  }
}

TEST(Geometry, RunningAverage) {
  c_running_average avg;
  avg.value = 64;
  blend_running_average(avg);  // no samples: nothing changes
  EXPECT_EQ(avg.value, 64);
  avg.sum = 100;
  // Integer division: 100 / 3 = 33.
  avg.count = 3;  // average 33
  avg.a = 2;
  avg.b = 7;
  blend_running_average(avg);
  // (1664 + 165 + 14) / 32 = 57 after truncation. The 14 comes from a and b, and is gone below
  // where both are 0.
  EXPECT_EQ(avg.value, (26 * 64 + 5 * 33 + 14) / 32);
  // The samples are used up by the blend, so the next one starts from an empty sum.
  EXPECT_EQ(avg.sum, 0);
  EXPECT_EQ(avg.count, 0);
  avg.value = -100;
  avg.sum = -7;
  avg.count = 1;
  avg.a = avg.b = 0;
  blend_running_average(avg);
  // -2635 / 32 gives -82, where an arithmetic shift right by 5 would give -83.
  EXPECT_EQ(avg.value, (26 * -100 + 5 * -7) / 32);  // truncates toward zero
}

TEST(Geometry, MemoryStatusComesFromThePlatform) {
  MEMORYSTATUS st{};
  get_memory_status(st);
  // The load is a percentage that depends on the machine, so just its upper limit can be checked.
  EXPECT_LE(st.dwMemoryLoad, 100u);
}
