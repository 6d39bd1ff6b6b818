// The smoothing passes of one full correction step over the pending packets.
//
// With q the queue, s the first index the passes read (the packet there is
// never moved) and n its size:
//   cycles times:
//     smooth_on_circle (q[k], q[k+1], q[k+2], q[k+3], w) for k = n-4 down to s,
//     then (q[k+3], q[k+2], q[k+1], q[k]) for k = s up to n-4;
//     7 times: smooth_position (q[k], q[k+1], q[k+2], a) for k = n-3 down to
//     s, then for k = s up to n-3;
//   5 times: smooth_pressure (q[k], q[k+1], q[k+2], t) for k = n-3 down to
//     s2, then for k = s2 up to n-3.
// Each pass uses the values the previous call just wrote, so the order is the
// result.
//
// Two forms: the plain one calls the packet kernels of smoothing.h one by one;
// c_correction_window gives the same doubles bit for bit several times faster.
#pragma once

#include <cmath>
#include <vector>

#include "base/math/geometry.h"

#include "tools/pen/packet.h"

namespace paint {

// Whether |angle_between (a, b, centre c)| > limit (limit below pi;
// cos_limit = cos limit), as the circle step asks, without arc cosines.
//
// The plain test takes the directions of a - c and b - c in 0 ... 2 pi and
// subtracts them, so its value is the angle phi between the two vectors, or
// 2 pi - phi (> pi > limit) when the short way between them crosses the
// positive x axis. phi is compared through its cosine; within a small margin
// of the limit the plain test decides, as its arc cosines lose up to about
// 1e-8 rad for directions along the x axis.
//
// cos phi = dot / (|u| |v|) is compared without a division, and without the
// square root where the lengths are of moderate size: dot < k |u| |v| is
// decided on the squares (dot^2 against k^2 |u|^2 |v|^2, by the signs first).
// The squares round differently from the root, but only within a few units
// in the last place of the margin's edges, where either answer leads to the
// same result (the plain test, or a decision the margin makes certain). The
// circle step runs this twice for every point of every pass, and square roots
// and divisions share one unit of the processor.
inline bool cos_below(double dot, double k, double product) {  // dot < k sqrt(product)
  if (k >= 0) return dot < 0 || dot * dot < k * k * product;
  return dot < 0 && dot * dot > k * k * product;
}
inline bool cos_above(double dot, double k, double product) {  // dot > k sqrt(product)
  if (k >= 0) return dot > 0 && dot * dot > k * k * product;
  return dot >= 0 || dot * dot < k * k * product;
}

inline bool turn_exceeds(double ax, double ay, double bx, double by, double cx, double cy, double limit,
                         double cos_limit) {
  constexpr double margin = 1e-6;
  const double ux = ax - cx, uy = ay - cy, vx = bx - cx, vy = by - cy;
  const double lu2 = ux * ux + uy * uy, lv2 = vx * vx + vy * vy;
  if (lu2 == 0 || lv2 == 0) return false;  // the plain angle is 0
  const double dot = ux * vx + uy * vy;
  const double product = lu2 * lv2;
  int decided = -1;  // 1 clearly above the limit, 0 clearly below, -1 neither
  if (product >= 1e-250 && product <= 1e250) {
    // |dot| <= |u| |v| <= 1e125: its square neither overflows nor, where it
    // matters, loses precision to underflow.
    if (cos_below(dot, cos_limit - margin, product))
      decided = 1;
    else if (cos_above(dot, cos_limit + margin, product))
      decided = 0;
  } else {
    const double luv = std::sqrt(product);
    if (luv > 0 && luv < 1e300) {
      if (dot < (cos_limit - margin) * luv)
        decided = 1;
      else if (dot > (cos_limit + margin) * luv)
        decided = 0;
    }
  }
  if (decided == 1) return true;  // phi clearly above the limit
  if (decided == 0) {
    // phi clearly below: the answer is whether the short way crosses the
    // positive x axis. Not when both lie on one side of it.
    if ((uy < 0) == (vy < 0)) return false;
    // It crosses when the lower vector lies clockwise of the upper one.
    const double cross = uy < 0 ? vx * uy - vy * ux : ux * vy - uy * vx;
    if (cross != 0) return cross < 0;
  }
  return std::fabs(angle_between(ax, ay, bx, by, cx, cy)) > limit;
}

struct c_correction_passes {
  int cycles = 0;
  double circle_weight = 0;      // w
  double position_strength = 0;  // a
  double pressure_strength = 0;  // t
  double pull_back = 0;          // S
};

void smooth_window_plain(const c_packets& q, int s, int s2, const c_correction_passes& passes);

// The fast form: the window is copied into flat arrays (reused from call to
// call), the kernels run inline, and the circle step's angle tests go through
// turn_exceeds.
class c_correction_window {
public:
  void smooth(const c_packets& q, int s, int s2, const c_correction_passes& passes);

private:
  std::vector<double> x_, y_, raw_x_, raw_y_, pressure_;
};

}  // namespace paint
