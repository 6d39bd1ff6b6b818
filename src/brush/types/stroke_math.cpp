/*
 * Stateless arithmetic on pressures, dab sizes and points; the results depend on the arguments
 * alone.
 */
#include "brush/types/stroke_math.h"

#include <algorithm>
#include <cmath>

namespace paint {

int pressure_index(double pressure) {
  if (!(pressure > 0)) return 0;  // also NaN
  if (pressure >= 4096) return 4096;
  return static_cast<int>(pressure);
}

double clamp_pressure(double pressure) {
  if (!(pressure > 0)) return 0;  // also NaN
  return pressure < 4096 ? pressure : 4096;
}

double size_by_pressure(double size, double pressure, double min_percent, bool allow_below_half) {
  double m = 0.01 * min_percent;
  // Size 20 at pressure 2048 with a minimum of 25 percent gives 7.5 + 5 = 12.5.
  double s = (1 - m) * size * pressure / 4096 + m * size;
  s = std::min(size, s);
  if (!allow_below_half) s = std::max(0.5, s);
  return s;
}

c_point2 mirror_point_across_bisector(double ax, double ay, double bx, double by, double qx, double qy) {
  double mx = (ax + bx) / 2, my = (ay + by) / 2;
  double dx = bx - mx, dy = by - my;
  if (dx == 0 && dy == 0) return {ax - 2 * qx, ay - 2 * qy};
  double theta = std::acos(dx / std::sqrt(dx * dx + dy * dy));
  if (dy < 0) theta = -theta;
  double c = std::cos(theta), s = std::sin(theta);
  double vx = qx - mx, vy = qy - my;
  // Rotate by −θ, so that a–b lies along the first axis, mirror, rotate back.
  double u = c * vx + s * vy, w = -s * vx + c * vy;
  // Negating u swaps the sides of a and b: with a = (0, 0), b = (10, 0) and q = (2, 3), u goes
  // from −3 to 3 and the result is (8, 3).
  u = -u;
  return {mx + c * u - s * w, my + s * u + c * w};
}

}  // namespace paint
