/*
 * Computes plane geometry in doubles, fills a byte disc mask and folds integer samples into a
 * running value. No state is kept between calls. Path smoothing builds on the other helpers,
 * turning point differences into unit directions and corner angles into handle lengths. Zero
 * lengths are caught before dividing, so coincident points give zero vectors or angles instead of
 * NaN.
 */
#include "base/math/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace paint {

namespace {

using std::numbers::pi;

// The direction of (dx, dy) in 0 ... 2 pi.
double full_direction(double dx, double dy, double len) {
  // Rounding can push the quotient just past 1, where acos returns NaN. The caller has already
  // ruled out len 0.
  double a = std::acos(std::clamp(dx / len, -1.0, 1.0));
  return dy < 0 ? 2 * pi - a : a;
}

}  // namespace

double vec_length(const c_dvector& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

c_dvector vec_add(const c_dvector& a, const c_dvector& b) { return {a.x + b.x, a.y + b.y}; }

c_dvector vec_normalize(double x, double y) {
  double len = std::sqrt(x * x + y * y);
  if (len == 0) return {0, 0};
  return {x / len, y / len};
}

c_dpoint point_add(double x1, double y1, double x2, double y2) { return {x1 + x2, y1 + y2}; }

c_dvector point_diff(double x1, double y1, double x2, double y2) { return {x2 - x1, y2 - y1}; }

c_dpoint point_rotate(double x, double y, double angle) {
  double c = std::cos(angle), s = std::sin(angle);
  return {x * c - y * s, x * s + y * c};
}

double vector_angle(double x, double y) {
  double len = std::sqrt(x * x + y * y);
  if (len == 0) return 0;
  double r = x / len;
  if (r < -1 || r > 1) return 0;
  double a = std::acos(r);
  return y < 0 ? -a : a;
}

double angle_between(double p1x, double p1y, double p2x, double p2y, double cx, double cy) {
  double d1x = p1x - cx, d1y = p1y - cy, d2x = p2x - cx, d2y = p2y - cy;
  double l1 = std::sqrt(d1x * d1x + d1y * d1y), l2 = std::sqrt(d2x * d2x + d2y * d2y);
  if (l1 == 0 || l2 == 0) return 0;
  // Not wrapped: turning from 350 to 10 degrees gives -340, not 20.
  return full_direction(d2x, d2y, l2) - full_direction(d1x, d1y, l1);
}

c_line_equation line_through_point(double slope, bool vertical, double px, double py) {
  c_line_equation l;
  if (vertical) {
    l.vertical = true;
    l.x = px;
  } else {
    l.slope = slope;
    l.intercept = py - slope * px;
  }
  return l;
}

void smooth_handles(const c_dpoint& p0, const c_dpoint& p1, const c_dpoint& p2, const c_dpoint& p3,
                    c_dpoint& handle1, c_dpoint& handle2) {
  c_dvector d0 = point_diff(p0.x, p0.y, p1.x, p1.y);
  c_dvector d1 = point_diff(p1.x, p1.y, p2.x, p2.y);
  c_dvector d2 = point_diff(p2.x, p2.y, p3.x, p3.y);
  c_dvector u0 = vec_normalize(d0.x, d0.y), u1 = vec_normalize(d1.x, d1.y),
            u2 = vec_normalize(d2.x, d2.y);
  // Adding unit vectors gives both segments equal weight, so the longer one does not pull the
  // tangent its way.
  c_dvector t1 = vec_normalize(u0.x + u1.x, u0.y + u1.y);
  c_dvector t2 = vec_normalize(u1.x + u2.x, u1.y + u2.y);

  auto corner = [](const c_dpoint& a, const c_dpoint& b, const c_dpoint& centre) {
    // Folds the difference into 0 ... pi, so 340 degrees counts as 20.
    double ang = std::fabs(angle_between(a.x, a.y, b.x, b.y, centre.x, centre.y));
    return ang > pi ? 2 * pi - ang : ang;
  };
  double a1 = corner(p0, p2, p1), a2 = corner(p3, p1, p2);
  double l1 = std::min(vec_length(d0), vec_length(d1)) * 0.3889;
  double l2 = std::min(vec_length(d1), vec_length(d2)) * 0.3889;
  // A 45-degree corner halves the handle; right angles and wider keep it whole.
  if (a1 > 0 && a1 < pi / 2) l1 = l1 * a1 / (pi / 2);
  if (a2 > 0 && a2 < pi / 2) l2 = l2 * a2 / (pi / 2);
  handle1 = {p1.x + t1.x * l1, p1.y + t1.y * l1};
  handle2 = {p2.x - t2.x * l2, p2.y - t2.y * l2};
}

void make_disc(unsigned char* pixels, int width, int height, int stride, int r) {
  for (int y = 0; y < height; ++y) {
    unsigned char* row = pixels + int64_t(stride) * y;
    for (int x = 0; x < width; ++x) {
      int64_t dx = x - r, dy = y - r;
      // With r = 1 a 3 x 3 mask becomes a plus, since its corners have 2 > 1. The 64-bit products
      // keep large sizes from overflowing.
      row[x] = dx * dx + dy * dy <= int64_t(r) * r ? 1 : 0;
    }
  }
}

void blend_running_average(c_running_average& avg) {
  if (avg.count <= 0) return;
  int32_t average = avg.sum / avg.count;
  avg.sum = 0;
  avg.count = 0;
  // 32-bit wrap-around, as the running value always had.
  uint32_t t = 26u * uint32_t(avg.value) + 5u * uint32_t(average) + uint32_t(avg.a) * uint32_t(avg.b);
  // Signed again before dividing, so a negative total stays negative and truncates toward zero.
  // Value 32, average 32 and a * b = 32 total 1024, giving 32.
  avg.value = int32_t(t) / 32;
}

void get_memory_status(MEMORYSTATUS& status) { GlobalMemoryStatus(&status); }

}  // namespace paint
