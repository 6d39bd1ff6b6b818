// The smoothing kernels of the stroke correction. Each moves the corrected
// values of one packet from those of its neighbours; none touches the raw
// values, which keep the pen's real path. S is the pull-back strength (0 to
// 20): after smoothing, a moved point is drawn back a little towards its raw
// position so that a long correction does not drift from the pen.
//
// The arithmetic order is part of the result (stored goldens depend on it).
#pragma once

#include "tools/pen/packet.h"

namespace paint {

// mid = 0.98 mid + 0.01 prev + 0.01 next for x, y and pressure; then
// mid.xy = (1 - d) mid.xy + d mid.raw_xy with d = 0.0003 S.
void smooth_light(const c_packet& prev, c_packet& mid, const c_packet& next, double pull_back);

// With b = 0.0002 a: mid.xy = (1 - 2b) mid.xy + b prev.xy + b next.xy; then
// mid.xy = (1 - e) mid.xy + e mid.raw_xy with e = 0.00002 S. Pressure stays.
void smooth_position(const c_packet& prev, c_packet& mid, const c_packet& next, double a,
                     double pull_back);

// With b = 0.05 strength: mid.pressure = (1 - 2b) mid.pressure + b prev.pressure
// + b next.pressure.
void smooth_pressure(const c_packet& prev, c_packet& mid, const c_packet& next, double strength);

// Moves p2 by weight w towards the circle through p0, p1 and p3, when the
// four points turn gently: the angle at p2 from p1 to p3 exceeds T / 8 and the
// angle at p1 from p0 to p2 exceeds T (T = 2.761165418194154 rad), and p2 lies
// between 2/3 and 1.5 radii from the centre. The centre is where the
// perpendicular bisectors of p0 p1 and p1 p3 cross. Then, in every case, p1 is
// pulled back towards its raw position by e = 0.00002 S.
void smooth_on_circle(const c_packet& p0, c_packet& p1, c_packet& p2, const c_packet& p3, double w,
                      double pull_back);

}  // namespace paint
