// Gradient rows: vertical, horizontal, diagonal and radial rows against their
// expected colours, and the degenerate gradients that must still paint defined
// colours.
#include <gtest/gtest.h>

#include <vector>

#include "brush/fill/gradient_rows.h"

using namespace paint;

namespace {

const gradient_color A{0, 100 * 256, 200 * 256, 65280};
const gradient_color B{255 * 256, 0, 100 * 256, 0};

// Red component of pixel x, and its alpha.
int red(const gradient_rows& r, int x) { return r.colors[size_t(x) * 3 + 2]; }
int blue(const gradient_rows& r, int x) { return r.colors[size_t(x) * 3]; }
int alpha(const gradient_rows& r, int x) { return r.alpha[size_t(x)]; }

TEST(GradientRows, VerticalRowsBlendThenHoldTheEndColour) {
  gradient_rows rows(20);
  struct trial {
    double y0, y1;
    gradient_color top, bottom;  // the colours at rows 0 and ≥ 100
  } trials[] = {{0, 100, A, B}, {100, 0, B, A}};
  for (const auto& t : trials) {
    SCOPED_TRACE(t.y0);
    const int step = ((t.bottom.r - t.top.r) * 256) / 100;
    for (int y : {0, 1, 50, 99, 100, 150}) {
      linear_gradient_row(rows, y, 10, t.y0, 10, t.y1, A, B);
      const int want = y < 100 ? (t.top.r * 256 + step * y) / 256 : t.bottom.r;
      for (int x : {0, 10, 19}) EXPECT_EQ(red(rows, x), want) << "row " << y;
      EXPECT_EQ(alpha(rows, 0), y < 100 ? (t.top.a * 256 + ((t.bottom.a - t.top.a) * 256) / 100 * y) / 256
                                        : t.bottom.a);
    }
  }
}

TEST(GradientRows, HorizontalAndDiagonalSpans) {
  gradient_rows rows(40);
  // From x = 10 (A) to x = 30 (B): A before, a ramp, B from 30 on.
  linear_gradient_row(rows, 5, 10.4, 3, 30.9, 3, A, B);
  const int step = ((B.r - A.r) * 256) / 20;
  EXPECT_EQ(red(rows, 0), A.r);
  EXPECT_EQ(red(rows, 10), A.r);
  EXPECT_EQ(red(rows, 15), (A.r * 256 + 5 * step) / 256);
  EXPECT_EQ(red(rows, 30), (A.r * 256 + 20 * step) / 256);
  EXPECT_EQ(red(rows, 39), red(rows, 30));
  // A 45° diagonal: the span on row y runs from x = −y to x = 20 − y.
  linear_gradient_row(rows, 4, 0, 0, 10, 10, A, B);
  EXPECT_EQ(red(rows, 0), (A.r * 256 + 4 * (((B.r - A.r) * 256) / 20)) / 256);
  EXPECT_EQ(red(rows, 16), red(rows, 39));
  // A span clipped on the left starts at its clipped value.
  linear_gradient_row(rows, 0, -20.0, 0, 20.0, 0, A, B);
  EXPECT_EQ(red(rows, 0), (A.r * 256 + 20 * (((B.r - A.r) * 256) / 40)) / 256);
}

TEST(GradientRows, DegenerateGradientsPaintDefinedColours) {
  gradient_rows rows(16);
  // x0 = x1 with both points inside row 5: no blend rows; A above, B from 5 on.
  for (int y : {0, 4, 5, 6, 30}) {
    rows.fill({1, 2, 3, 4});
    linear_gradient_row(rows, y, 7, 5.2, 7, 5.7, A, B);
    EXPECT_EQ(red(rows, 3), y < 5 ? A.r : B.r) << y;
    EXPECT_EQ(alpha(rows, 3), y < 5 ? A.a : B.a) << y;
  }
  // Span ends that coincide (points less than a pixel apart along a steep
  // diagonal): A left of the column, B from it on, nothing left over.
  rows.fill({1, 2, 3, 4});
  linear_gradient_row(rows, 3, 8.1, 3.0, 8.3, 3.5, A, B);
  int changes = 0;
  for (int x = 0; x < 16; ++x) {
    EXPECT_TRUE(red(rows, x) == A.r || red(rows, x) == B.r) << x;
    if (x && red(rows, x) != red(rows, x - 1)) ++changes;
  }
  EXPECT_LE(changes, 1);
  // Near-vertical: perpendiculars far outside the int range are clamped.
  rows.fill({1, 2, 3, 4});
  linear_gradient_row(rows, 0, 5, 0, 5 + 1e-12, 100, A, B);
  EXPECT_EQ(blue(rows, 0), blue(rows, 15));
  EXPECT_TRUE(red(rows, 0) == A.r || red(rows, 0) == B.r);
}

TEST(GradientRows, RadialRows) {
  gradient_rows rows(30);
  // Centre (10, 10), radius 8: A at the centre, B at distance ≥ 8.
  ASSERT_TRUE(radial_gradient_row(rows, 10, 10, 10, 8, A, B));
  EXPECT_EQ(red(rows, 10), A.r);
  EXPECT_EQ(red(rows, 14), int(A.r * 0.5 + B.r * 0.5));
  EXPECT_EQ(red(rows, 6), int(A.r * 0.5 + B.r * 0.5));
  EXPECT_EQ(red(rows, 18), B.r);
  EXPECT_EQ(red(rows, 2), B.r);
  EXPECT_EQ(red(rows, 29), B.r);
  EXPECT_EQ(red(rows, 0), B.r);
  // Outside the disc's band: B everywhere, or nothing when B is transparent.
  EXPECT_FALSE(radial_gradient_row(rows, 25, 10, 10, 8, A, B));
  const gradient_color opaque_b{B.r, B.g, B.b, 65280};
  ASSERT_TRUE(radial_gradient_row(rows, 25, 10, 10, 8, A, opaque_b));
  EXPECT_EQ(alpha(rows, 10), 65280);
  // A centre right of the picture still fills the row.
  ASSERT_TRUE(radial_gradient_row(rows, 10, 40, 10, 15, A, B));
  EXPECT_EQ(red(rows, 29), int(A.r * (1 - 11 / 15.0) + B.r * (11 / 15.0)));
  EXPECT_EQ(red(rows, 0), B.r);
}

}  // namespace
