#include "base/math/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/core/debug.h"

using namespace paint;

namespace {

std::unique_ptr<c_spline> from_text(const std::string& text) {
  return std::unique_ptr<c_spline>(spline_from_text(text));
}

// The curve sampled as the pressure tables sample it.
void expect_identity(const c_spline& s) {
  for (int i = 0; i <= 4096; i += 64) EXPECT_DOUBLE_EQ(s.eval(i / 4096.0), i / 4096.0) << i;
}

}  // namespace

TEST(Spline, TextForms) {
  expect_identity(*from_text(""));
  auto zero = from_text("0 0 4096 0");
  for (double t : {0.0, 0.3, 1.0}) EXPECT_EQ(zero->eval(t), 0);

  // Blanks and tabs around numbers, and a trailing blank, read the same.
  auto loose = from_text("0 0  4096\t4096 ");
  EXPECT_EQ(spline_to_text(loose.get()), "0 0 4096 4096");

  c_spline s;
  s.add_point(0, 0);
  s.add_point(0.5, 0.25);
  s.add_point(1, 1);
  EXPECT_EQ(spline_to_text(&s), "0 0 2048 1024 4096 4096");
  s.insert_point(0.3, 0.3, 1);
  EXPECT_EQ(spline_to_text(&s), "0 0 1228 1228 2048 1024 4096 4096");  // truncated
  EXPECT_EQ(spline_to_text(nullptr), "");

  // Round trip of a default brush curve.
  EXPECT_EQ(spline_to_text(from_text("0 0 2528 1587 4096 4096").get()), "0 0 2528 1587 4096 4096");
}

TEST(Spline, NaturalCubicValues) {
  // Collinear points: z is 0 everywhere and the curve is the line.
  auto line = from_text("0 0 2048 2048 4096 4096");
  expect_identity(*line);

  // (0,0) (0.5,1) (1,0): natural spline through a peak. With z = M/6 the
  // single unknown is z1 = (w2 − w1) / (2 (x2 − x0)) = (−2 − 2) / 2 = −2,
  // so f(0.25) = 0.25 × (2 − (−2) × 0.5) + 0 + 0.25³ × (−2) / 0.5 = 0.6875.
  auto peak = from_text("0 0 2048 4096 4096 0");
  EXPECT_DOUBLE_EQ(peak->eval(0.5), 1.0);
  EXPECT_DOUBLE_EQ(peak->eval(0.25), 0.6875);
  EXPECT_DOUBLE_EQ(peak->eval(0.75), 0.6875);
  EXPECT_DOUBLE_EQ(peak->eval(0), 0);
  EXPECT_NEAR(peak->eval(1), 0, 1e-12);

  // Five uneven points: the curve passes through each, and its second
  // derivative is continuous and 0 at both ends.
  auto s = from_text("0 0 600 1500 1700 1900 3000 3500 4096 4096");
  const double xs[] = {0, 600, 1700, 3000, 4096}, ys[] = {0, 1500, 1900, 3500, 4096};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(s->eval(xs[i] / 4096), ys[i] / 4096, 1e-12);
  auto second = [&](double x) {
    const double e = 1e-4;
    return (s->eval(x + e) - 2 * s->eval(x) + s->eval(x - e)) / (e * e);
  };
  // Near the ends the second derivative falls to 0, while inside it is large.
  EXPECT_GT(std::fabs(second(600.0 / 4096)), 5);
  EXPECT_NEAR(second(2e-4), 0, 0.05);
  EXPECT_NEAR(second(1 - 2e-4), 0, 0.05);
  for (int i = 1; i < 4; ++i)
    EXPECT_NEAR(second(xs[i] / 4096 - 2e-4), second(xs[i] / 4096 + 2e-4), 0.05) << i;
}

TEST(Spline, PointEditing) {
  c_spline s;
  EXPECT_EQ(s.eval(0.7), 0.7);  // nothing prepared: t itself
  s.add_point(0, 0.2);
  s.add_point(1, 0.6);
  s.prepare();
  EXPECT_DOUBLE_EQ(s.eval(0.5), 0.4);  // two points: the straight line
  s.insert_point(0.5, 1.0, 1);
  EXPECT_DOUBLE_EQ(s.eval(0.5), 0.4);  // not prepared yet: the previous points
  s.prepare();
  EXPECT_DOUBLE_EQ(s.eval(0.5), 1.0);
  s.remove_point(0);
  s.remove_point(2);  // the end points stay
  s.remove_point(7);
  EXPECT_EQ(s.points.size(), 3);
  s.remove_point(1);
  EXPECT_EQ(s.points.size(), 2);
  s.prepare();
  EXPECT_DOUBLE_EQ(s.eval(0.5), 0.4);
  EXPECT_DOUBLE_EQ(s.eval(2), 1.0);  // not clamped
}

TEST(Spline, MalformedTextFallsBackToIdentity) {
  const char* bad[] = {
      "0 0 4096",                 // odd count
      "0 0 4096 4096 2048 2048",  // x decreasing
      "0 0 2048 1000 2048 3000 4096 4096",  // repeated x
      "0 0 0 4096",               // repeated x with two points
      "0 0 -1 4096 4096 4096",    // sign
      "0 0 40.96 4096",           // not an integer
      "0,0,4096,4096",
      "0 0 99999999999 4096",     // does not fit
      "nan nan",
      "   ",
      "0 0 4096 4096\n",
  };
  for (const char* text : bad) {
    debug_capture log;
    auto s = from_text(text);
    ASSERT_TRUE(s) << text;
    EXPECT_EQ(spline_to_text(s.get()), "0 0 4096 4096") << text;
    EXPECT_TRUE(log.contains("identity curve used")) << text;
    // The pressure-table walk: finite values in range for every entry.
    for (int i = 0; i <= 4096; ++i) {
      double v = s->eval(i / 4096.0);
      ASSERT_TRUE(std::isfinite(v) && v >= 0 && v <= 1) << text << " " << i;
    }
  }
  debug_capture quiet;
  from_text("0 0 4096 4096");
  from_text("");
  EXPECT_TRUE(quiet.lines().empty());  // good texts write nothing
}
