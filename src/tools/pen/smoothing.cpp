/*
 * Moves one packet at a time by weighted averages with its neighbours or towards a fitted circle.
 * The kernels that move positions end by drawing a point back to its raw place. They work in
 * place, so the order of calls shapes the result. c_correction_window repeats the position,
 * pressure and circle arithmetic and must change along with it.
 */
#include "tools/pen/smoothing.h"

#include <cmath>

#include "base/math/geometry.h"

namespace paint {

namespace {

// With S = 15, smooth_position passes e = 0.0003, so a point 10 pixels off returns by 0.003 per
// call.
void pull_towards_raw(c_packet& p, double e) {
  p.x = (1 - e) * p.x + e * p.raw_x;
  p.y = (1 - e) * p.y + e * p.raw_y;
}

}  // namespace

void smooth_light(const c_packet& prev, c_packet& mid, const c_packet& next, double pull_back) {
  mid.x = 0.98 * mid.x + 0.01 * prev.x + 0.01 * next.x;
  mid.y = 0.98 * mid.y + 0.01 * prev.y + 0.01 * next.y;
  mid.pressure = 0.98 * mid.pressure + 0.01 * prev.pressure + 0.01 * next.pressure;
  pull_towards_raw(mid, pull_back * 0.0003);
}

void smooth_position(const c_packet& prev, c_packet& mid, const c_packet& next, double a,
                     double pull_back) {
  const double b = a * 0.0002;
  mid.x = (1 - 2 * b) * mid.x + b * prev.x + b * next.x;
  mid.y = (1 - 2 * b) * mid.y + b * prev.y + b * next.y;
  pull_towards_raw(mid, pull_back * 0.00002);
}

void smooth_pressure(const c_packet& prev, c_packet& mid, const c_packet& next, double strength) {
  const double b = strength * 0.05;
  mid.pressure = (1 - 2 * b) * mid.pressure + b * prev.pressure + b * next.pressure;
}

void smooth_on_circle(const c_packet& p0, c_packet& p1, c_packet& p2, const c_packet& p3, double w,
                      double pull_back) {
  constexpr double T = 2.761165418194154;
  // Both angles are taken before p2 moves.
  const double a1 = angle_between(p1.x, p1.y, p3.x, p3.y, p2.x, p2.y);
  const double a2 = angle_between(p0.x, p0.y, p2.x, p2.y, p1.x, p1.y);
  if (std::fabs(a1) > T / 8 && std::fabs(a2) > T) {
    const c_line_equation n1 = perpendicular_through_point(line_from_points(p0.x, p0.y, p1.x, p1.y),
                                                           (p0.x + p1.x) / 2, (p0.y + p1.y) / 2);
    const c_line_equation n2 = perpendicular_through_point(line_from_points(p1.x, p1.y, p3.x, p3.y),
                                                           (p1.x + p3.x) / 2, (p1.y + p3.y) / 2);
    const c_dpoint c = line_intersection(n1, n2);
    const double r = point_distance(p0.x, p0.y, c.x, c.y);
    const double d = point_distance(p2.x, p2.y, c.x, c.y);
    // With r = 10 and d = 8 the ratio 1.25 passes, q lies 10 from the centre, and w = 0.5 leaves
    // p2 at distance 9.
    if (d > 0 && r > 0 && r / d > 2.0 / 3.0 && r / d < 1.5) {
      const double qx = c.x + (p2.x - c.x) * r / d;
      const double qy = c.y + (p2.y - c.y) * r / d;
      p2.x = (1 - w) * p2.x + w * qx;
      p2.y = (1 - w) * p2.y + w * qy;
    }
  }
  // Within a sweep, the point pulled here is the p2 of the following call.
  pull_towards_raw(p1, pull_back * 0.00002);
}

}  // namespace paint
