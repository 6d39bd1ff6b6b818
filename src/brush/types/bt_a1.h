// The a1 brush (type id 51): sprays dots in a cone that follows the pen's
// tilt. Held upright the pen sprays a disc around its point; the flatter it is
// held, the further the cone stretches away from the point in the azimuth's
// direction, and the thinner the dots lie with distance from the point.
#pragma once

#include "brush/types/brush_type.h"

namespace paint {

class c_bt_a1 : public c_brush_type {
public:
  c_bt_a1();

  // With radius r > 1: spray_cone with the pen's tilt, dots of radius 1.2,
  // a lattice of trunc(r / 1.2) per half side.
  void draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) override;
  // One dot of the given radius at (x + k ex, y + k ey), k = 3 R / max(t, 0.1).
  virtual void project_dab(c_paper* paper, double x, double y, double R, double ex, double ey, double t,
                           double radius, const c_rgb& color);
  // The cone of the pen at (x, y): (ex, ey) the tilt direction scaled by the
  // cosine of the altitude, t its sine. Lattice point (u, w), |u|, |w| < n,
  // u² + w² < n², lies around the centre C = (x, y) + R / max(t, 0.1) (ex, ey);
  // it gets a dot of dot_radius when its distance d from the pen point satisfies
  // d + R < a random value in 0 … 2R + |C − (x, y)| − 1.
  virtual void spray_cone(c_paper* paper, double x, double y, double R, double ex, double ey, double t,
                          double dot_radius, int n, const c_rgb& color);
};

}  // namespace paint
