// Small numeric helpers of the tools, rulers, paths and the brush engine:
// vector and point arithmetic, line equations and their intersections, the
// handle placement that smooths a path, the disc mask, the running average and
// the memory snapshot.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

#include "base/math/point.h"
#include "platform/core/sysinfo.h"

namespace paint {

// A full turn in radians.
inline constexpr double two_pi = 2 * std::numbers::pi;

double vec_length(const c_dvector& v);
c_dvector vec_add(const c_dvector& a, const c_dvector& b);
// (x, y) scaled to length 1; (0, 0) stays (0, 0).
c_dvector vec_normalize(double x, double y);
// The small line helpers are inline: the stroke correction calls them in its
// innermost loops.
inline double point_distance(double x1, double y1, double x2, double y2) {
  return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}
c_dpoint point_add(double x1, double y1, double x2, double y2);
// (x2 - x1, y2 - y1).
c_dvector point_diff(double x1, double y1, double x2, double y2);
// Rotated by angle radians: (x cos a - y sin a, x sin a + y cos a).
c_dpoint point_rotate(double x, double y, double angle);
// acos(x / length), negated when y < 0 (-pi ... pi); 0 for a zero vector.
double vector_angle(double x, double y);
// The direction of p2 - centre minus that of p1 - centre, each measured in
// 0 ... 2 pi; the result lies in -2 pi ... 2 pi, 0 when either length is 0.
double angle_between(double p1x, double p1y, double p2x, double p2y, double cx, double cy);

// y = slope * x + intercept, or the vertical line at x. All zero: y = 0.
struct c_line_equation {
  double slope = 0;
  double intercept = 0;
  bool vertical = false;
  double x = 0;
};

inline c_line_equation line_from_points(double x1, double y1, double x2, double y2) {
  c_line_equation l;
  if (x1 != x2) {
    l.slope = (y2 - y1) / (x2 - x1);
    l.intercept = y1 - x1 * l.slope;
  } else {
    l.vertical = true;
    l.x = x1;
  }
  return l;
}
c_line_equation line_through_point(double slope, bool vertical, double px, double py);
inline c_line_equation perpendicular_through_point(const c_line_equation& line, double px, double py) {
  c_line_equation l;
  if (line.vertical) {
    l.intercept = py;
  } else if (line.slope == 0) {
    l.vertical = true;
    l.x = px;
  } else {
    l.slope = -1 / line.slope;
    l.intercept = py - l.slope * px;
  }
  return l;
}
// The crossing point; parallel lines give (0, intercept of line 1), two
// vertical lines (0, 0).
inline c_dpoint line_intersection(const c_line_equation& l1, const c_line_equation& l2) {
  if (!l1.vertical && !l2.vertical) {
    if (l1.slope == l2.slope) return {0, l1.intercept};
    double x = (l2.intercept - l1.intercept) / (l1.slope - l2.slope);
    return {x, l1.intercept + l1.slope * x};
  }
  if (!l1.vertical) return {l2.x, l1.intercept + l1.slope * l2.x};
  if (!l2.vertical) return {l1.x, l2.intercept + l2.slope * l1.x};
  return {0, 0};
}

// The outgoing handle of p1 and the incoming handle of p2 of the cubic segment
// from p1 to p2, given the neighbours p0 and p3. Handles follow the tangent
// through each point and are 0.3889 of the shorter neighbouring segment long,
// shortened linearly for turns sharper than a right angle.
void smooth_handles(const c_dpoint& p0, const c_dpoint& p1, const c_dpoint& p2, const c_dpoint& p3,
                    c_dpoint& handle1, c_dpoint& handle2);

// Sets pixel (x, y) of a byte mask to 1 where (x - r)^2 + (y - r)^2 <= r^2 and
// to 0 elsewhere; the mask is normally (2r + 1) x (2r + 1). Rows are stride
// bytes apart, row 0 first.
void make_disc(unsigned char* pixels, int width, int height, int stride, int r);

// The brush engine's smoothed value: samples add to sum and count, and each
// blend folds their average into value.
struct c_running_average {
  int32_t sum = 0;
  int32_t count = 0;
  int32_t value = 0;
  int32_t a = 0;
  int32_t b = 0;
};

// With samples: value = (26 * value + 5 * (sum / count) + a * b) / 32 in 32-bit
// arithmetic, and sum and count start again; with none nothing changes.
void blend_running_average(c_running_average& avg);

// The system's memory state (load in percent and byte counts).
void get_memory_status(MEMORYSTATUS& status);

}  // namespace paint
