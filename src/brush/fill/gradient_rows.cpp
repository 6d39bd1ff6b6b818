/*
 * Computes gradient rows from geometry alone, without touching the picture. A linear row is
 * reduced to the two columns where it meets the start and end lines of the gradient, and
 * gradient_span blends between them; a radial row measures each pixel's distance from the centre.
 * The only output is the rows object, which the caller reuses from row to row.
 */
#include "brush/fill/gradient_rows.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace paint {

namespace {

// A coordinate made an integer after clamping: a near-vertical perpendicular
// can put the span end far outside the int range.
int clamp_to_int(double v) {
  // Only NaN differs from itself; clamp would let it through, and converting it to int is
  // undefined.
  if (!(v == v)) return 0;
  return int(std::trunc(std::clamp(v, -1e9, 1e9)));
}

gradient_color from_running(const int32_t v[4]) { return {v[0] / 256, v[1] / 256, v[2] / 256, v[3] / 256}; }

}  // namespace

void gradient_span(gradient_rows& rows, int xa, gradient_color a, int xb, gradient_color b) {
  const int width = rows.width;
  if (xb < xa) {
    std::swap(xa, xb);
    std::swap(a, b);
  }
  if (xa == xb) {  // no room to blend: A left of the column, B from it on
    for (int x = 0; x < width; ++x) rows.set(x, x < xa ? a : b);
    return;
  }
  if (xb <= 0) return rows.fill(b);
  if (xa >= width) return rows.fill(a);
  // The running values carry 8 extra fraction bits. From 0 to 65280 over 100 pixels the step is
  // 167116, and after 100 steps the value is 65279, so rounding down can leave the end slightly
  // short of B.
  const int64_t n = int64_t(xb) - xa;
  const int32_t av[4] = {a.r, a.g, a.b, a.a}, bv[4] = {b.r, b.g, b.b, b.a};
  int32_t step[4], run[4];
  for (int k = 0; k < 4; ++k) {
    step[k] = int32_t((int64_t(bv[k] - av[k]) * 256) / n);
    run[k] = av[k] * 256;
    // Moves the start on to column 0 when the span begins left of the row; 64 bits are needed
    // since xa can be as low as -1e9.
    if (xa < 0) run[k] = int32_t(run[k] + int64_t(step[k]) * -int64_t(xa));
  }
  const gradient_color first = from_running(run);
  const int start = std::max(0, xa), end = std::min(width, xb);
  for (int x = 0; x < start; ++x) rows.set(x, first);
  for (int x = start; x < end; ++x) {
    rows.set(x, from_running(run));
    for (int k = 0; k < 4; ++k) run[k] += step[k];
  }
  const gradient_color last = from_running(run);
  for (int x = end; x < width; ++x) rows.set(x, last);
}

void linear_gradient_row(gradient_rows& rows, int y, double x0, double y0, double x1, double y1,
                         const gradient_color& a, const gradient_color& b) {
  if (x0 != x1 && y0 != y1) {
    // k is the slope of the lines perpendicular to the gradient, one through each point; the row
    // crosses them at the span's ends. From (0, 0) to (10, 10), k is -1, c0 is 0 and c1 is 20, so
    // row 5 spans -5 to 15 and is halfway at column 5.
    const double m = (y1 - y0) / (x1 - x0), k = -1 / m;
    const double c0 = y0 - k * x0, c1 = y1 - k * x1;
    gradient_span(rows, clamp_to_int((y - c0) / k), a, clamp_to_int((y - c1) / k), b);
    return;
  }
  if (x0 != x1) {  // horizontal: every row alike
    gradient_span(rows, clamp_to_int(x0), a, clamp_to_int(x1), b);
    return;
  }
  // Vertical: one colour a row.
  int ya = clamp_to_int(y0), yb = clamp_to_int(y1);
  gradient_color ca = a, cb = b;
  if (yb < ya) {
    std::swap(ya, yb);
    std::swap(ca, cb);
  }
  if (y < ya) return rows.fill(ca);
  if (y >= yb) return rows.fill(cb);  // also every row from ya when ya = yb
  const int32_t av[4] = {ca.r, ca.g, ca.b, ca.a}, bv[4] = {cb.r, cb.g, cb.b, cb.a};
  int32_t v[4];
  for (int k = 0; k < 4; ++k) {
    // The returns above leave ya <= y < yb, so the divisor is at least 1.
    const int32_t step = int32_t((int64_t(bv[k] - av[k]) * 256) / (int64_t(yb) - ya));
    v[k] = int32_t(av[k] * 256 + int64_t(step) * (y - ya));
  }
  rows.fill(from_running(v));
}

bool radial_gradient_row(gradient_rows& rows, int y, double x0, double y0, double r,
                         const gradient_color& a, const gradient_color& b) {
  if (y < std::floor(y0 - r) || y > std::ceil(y0 + r)) {
    if (b.a == 0) return false;
    rows.fill(b);
    return true;
  }
  const int width = rows.width;
  // A centre beside the picture starts the walk at the nearer edge, so both loops still move away
  // from it.
  const int cx = std::clamp(clamp_to_int(x0), 0, width);
  auto colour = [&](int x, bool& outside) {
    const double d = std::hypot(x - x0, y - y0);
    // Once the radius is reached, the rest of this walk gets B.
    if (d >= r) outside = true;
    if (outside) return b;
    const double t = d / r;
    return gradient_color{int32_t(a.r * (1 - t) + b.r * t), int32_t(a.g * (1 - t) + b.g * t),
                          int32_t(a.b * (1 - t) + b.b * t), int32_t(a.a * (1 - t) + b.a * t)};
  };
  bool outside = false;
  for (int x = cx; x < width; ++x) rows.set(x, colour(x, outside));
  // The leftward walk starts afresh; otherwise it would be all B whenever the rightward one had
  // left the disc.
  outside = false;
  for (int x = std::min(cx, width - 1); x >= 0; --x) rows.set(x, colour(x, outside));
  return true;
}

}  // namespace paint
