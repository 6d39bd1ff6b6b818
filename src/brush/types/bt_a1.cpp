/*
 * Turns each dab into a spray of small dots whose spread follows the pen's tilt. draw_dab converts
 * the pen angles into a direction (ex, ey) and a height t; spray_cone then walks a round lattice
 * about the displaced centre and passes the dots that win a random test to draw_symmetric. Between
 * dabs only the random stream carries over.
 */
#include "brush/types/bt_a1.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "brush/types/brush_host.h"
#include "picture/ports/view_values.h"

namespace paint {

namespace {
using std::numbers::pi;
}  // namespace

c_bt_a1::c_bt_a1() : c_brush_type(51) {}

void c_bt_a1::draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) {
  // Azimuth and altitude in tenths of a degree; the view's mirror and
  // rotation turn the pen's direction into canvas terms.
  double alpha = engine->pen_azimuth() * 2 * pi / 3600;
  if (view_mirror()) alpha = 2 * pi - alpha;
  alpha -= view_angle();
  const double beta = engine->pen_altitude() * pi / 1800;
  // Written so that a NaN radius returns too. The lattice half side truncates: r = 12 gives 10, r
  // = 1.1 gives 0, for which spray_cone draws nothing.
  if (!(r > 1)) return;
  spray_cone(paper, x, y, r, std::cos(alpha + pi / 2) * std::cos(beta), std::sin(alpha + pi / 2) * std::cos(beta),
             std::sin(beta), 1.2, int(r / 1.2), color);
}

void c_bt_a1::project_dab(c_paper* paper, double x, double y, double R, double ex, double ey, double t,
                          double radius, const c_rgb& color) {
  const double k = 3 * R / std::max(t, 0.1);
  draw_symmetric(paper, x + k * ex, y + k * ey, radius, color);
}

void c_bt_a1::spray_cone(c_paper* paper, double x, double y, double R, double ex, double ey, double t,
                         double dot_radius, int n, const c_rgb&) {
  if (n <= 0) return;
  const double m = R / std::max(t, 0.1);
  const double cx = x + m * ex, cy = y + m * ey;
  const double L = std::hypot(m * ex, m * ey);
  const double span = 2 * R + L;
  // Keeps the cast below defined and the span within the reach of a 31-bit random value.
  if (!(span < 2147483647.0)) return;  // also NaN
  const int64_t q = span > 0 ? int64_t(span) : 0;
  // Neighbouring dots lie L / n + half a dot apart.
  const double gap = L / n + 0.5 * dot_radius;
  // Fetched once per cone: the dots take the colour manager's colour, not the colour passed in.
  const c_rgb dot_color = rgb16(fetch_color());
  for (int u = -n; u < n; ++u)
    for (int w = -n; w < n; ++w) {
      if (u * u + w * w >= n * n) continue;
      const double px = u * gap + cx, py = w * gap + cy;
      const double d = std::hypot(px - x, py - y);
      const int64_t k = q > 0 ? int64_t(random31()) % q : 0;
      // Upright with R = 12, q is 24 and k runs from 0 to 23; a dot at d = 4.8 needs k of at least
      // 17, so it appears 7 times in 24.
      if (d + R < double(k)) draw_symmetric(paper, px, py, dot_radius, dot_color);
    }
}

}  // namespace paint
