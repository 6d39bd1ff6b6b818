// Small calculations the brush types and tools share: the dab size for a
// pressure, a pressure as a table index, and the reflection used to extend a
// curve at its ends.
#pragma once

namespace paint {

// Pressures index the 4097-entry pressure tables. Samples also come from
// scripts and stored strokes, so the index is clamped to 0 … 4096 and NaN
// counts as 0.
int pressure_index(double pressure);
// The pressure limited to 0 … 4096; NaN counts as 0.
double clamp_pressure(double pressure);

// m = 0.01 × min_percent; s = min(size, (1 − m) × size × pressure / 4096 + m × size);
// unless allow_below_half, s = max(0.5, s).
double size_by_pressure(double size, double pressure, double min_percent, bool allow_below_half);

struct c_point2 {
  double x, y;
};

// The reflection of q across the perpendicular bisector of the segment a–b.
// When a and b coincide the result is (ax − 2 qx, ay − 2 qy).
c_point2 mirror_point_across_bisector(double ax, double ay, double bx, double by, double qx, double qy);

}  // namespace paint
