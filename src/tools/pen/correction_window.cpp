/*
 * Runs the smoothing passes of one correction step over the tail of the queue, in two forms that
 * must agree to the last bit. The plain form calls the packet kernels directly. The other copies
 * the window into flat arrays, repeats the same arithmetic there and writes x, y and pressure
 * back. A change to a kernel or to the pass order therefore has to be made in both places.
 */
#include "tools/pen/correction_window.h"

#include <cmath>

#include "base/math/geometry.h"
#include "tools/pen/smoothing.h"

namespace paint {

namespace {

// The circle step's limits: the turn at p2 must exceed T / 8, the one at p1 T.
constexpr double kT = 2.761165418194154;
// The cosine falls as an angle grows from 0 to pi, so a turn above T / 8 (about 0.345 rad) has a
// cosine below about 0.941, and one above T a cosine below about -0.929.
const double kCosLimitP2 = std::cos(kT / 8);
const double kCosLimitP1 = std::cos(kT);

}  // namespace

void smooth_window_plain(const c_packets& q, int s, int s2, const c_correction_passes& c) {
  const int n = q.size();
  for (int cycle = 0; cycle < c.cycles; ++cycle) {
    // In both directions a call writes only q[k + 1] and q[k + 2], so q[s] and the last packet
    // keep their positions. With fewer than four packets from s on, neither loop runs.
    for (int k = n - 4; k >= s; --k)
      smooth_on_circle(*q[k], *q[k + 1], *q[k + 2], *q[k + 3], c.circle_weight, c.pull_back);
    for (int k = s; k <= n - 4; ++k)
      smooth_on_circle(*q[k + 3], *q[k + 2], *q[k + 1], *q[k], c.circle_weight, c.pull_back);
    for (int round = 0; round < 7; ++round) {
      for (int k = n - 3; k >= s; --k)
        smooth_position(*q[k], *q[k + 1], *q[k + 2], c.position_strength, c.pull_back);
      for (int k = s; k <= n - 3; ++k)
        smooth_position(*q[k], *q[k + 1], *q[k + 2], c.position_strength, c.pull_back);
    }
  }
  for (int round = 0; round < 5; ++round) {
    for (int k = n - 3; k >= s2; --k) smooth_pressure(*q[k], *q[k + 1], *q[k + 2], c.pressure_strength);
    for (int k = s2; k <= n - 3; ++k) smooth_pressure(*q[k], *q[k + 1], *q[k + 2], c.pressure_strength);
  }
}

void c_correction_window::smooth(const c_packets& q, int s, int s2, const c_correction_passes& c) {
  const int n = q.size() - s;  // the window, indexed from s
  // The sweeps read x[0] and x[n - 1] before their loops start, so at least one slot must exist.
  if (n <= 0) return;
  x_.resize(n);
  y_.resize(n);
  raw_x_.resize(n);
  raw_y_.resize(n);
  pressure_.resize(n);
  double* const x = x_.data();
  double* const y = y_.data();
  double* const rx = raw_x_.data();
  double* const ry = raw_y_.data();
  double* const p = pressure_.data();
  for (int i = 0; i < n; ++i) {
    const c_packet& k = *q[s + i];
    x[i] = k.x;
    y[i] = k.y;
    rx[i] = k.raw_x;
    ry[i] = k.raw_y;
    p[i] = k.pressure;
  }

  // The kernels of smoothing.cpp on array slots, with the same operations in
  // the same order.
  const double e = c.pull_back * 0.00002;
  const double w = c.circle_weight;
  auto pull = [&](int i) {
    x[i] = (1 - e) * x[i] + e * rx[i];
    y[i] = (1 - e) * y[i] + e * ry[i];
  };
  // The arguments are slots in kernel order, so the forward pass hands them over reversed. The
  // second angle test may be skipped here, since neither test changes a value.
  auto circle = [&](int i0, int i1, int i2, int i3) {
    if (turn_exceeds(x[i1], y[i1], x[i3], y[i3], x[i2], y[i2], kT / 8, kCosLimitP2) &&
        turn_exceeds(x[i0], y[i0], x[i2], y[i2], x[i1], y[i1], kT, kCosLimitP1)) {
      const c_line_equation n1 = perpendicular_through_point(line_from_points(x[i0], y[i0], x[i1], y[i1]),
                                                             (x[i0] + x[i1]) / 2, (y[i0] + y[i1]) / 2);
      const c_line_equation n2 = perpendicular_through_point(line_from_points(x[i1], y[i1], x[i3], y[i3]),
                                                             (x[i1] + x[i3]) / 2, (y[i1] + y[i3]) / 2);
      const c_dpoint centre = line_intersection(n1, n2);
      const double r = point_distance(x[i0], y[i0], centre.x, centre.y);
      const double d = point_distance(x[i2], y[i2], centre.x, centre.y);
      // A NaN distance fails these comparisons too, which leaves the point where it is.
      if (d > 0 && r > 0 && r / d > 2.0 / 3.0 && r / d < 1.5) {
        const double qx = centre.x + (x[i2] - centre.x) * r / d;
        const double qy = centre.y + (y[i2] - centre.y) * r / d;
        x[i2] = (1 - w) * x[i2] + w * qx;
        y[i2] = (1 - w) * y[i2] + w * qy;
      }
    }
    pull(i1);
  };
  // The position sweeps carry the value just written in a register: each
  // step waits for the one before it, and a reload through memory would add
  // to that wait.
  const double b = c.position_strength * 0.0002;
  const double keep = 1 - 2 * b, stay = 1 - e;
  auto sweep_down = [&] {
    // The last slot is never written by a sweep, so it can seed next_x. From then on next_x equals
    // the x[k + 2] stored by the previous step, the same value smooth_position would read from the
    // packet.
    double next_x = x[n - 1], next_y = y[n - 1];
    for (int k = n - 3; k >= 0; --k) {
      double mx = keep * x[k + 1] + b * x[k] + b * next_x;
      double my = keep * y[k + 1] + b * y[k] + b * next_y;
      mx = stay * mx + e * rx[k + 1];
      my = stay * my + e * ry[k + 1];
      x[k + 1] = next_x = mx;
      y[k + 1] = next_y = my;
    }
  };
  auto sweep_up = [&] {
    // Here the carried value stands for x[k], the slot the previous step wrote; slot 0 is fixed
    // and seeds it.
    double prev_x = x[0], prev_y = y[0];
    for (int k = 0; k <= n - 3; ++k) {
      double mx = keep * x[k + 1] + b * prev_x + b * x[k + 2];
      double my = keep * y[k + 1] + b * prev_y + b * y[k + 2];
      mx = stay * mx + e * rx[k + 1];
      my = stay * my + e * ry[k + 1];
      x[k + 1] = prev_x = mx;
      y[k + 1] = prev_y = my;
    }
  };
  const double bp = c.pressure_strength * 0.05;
  // The weights add up to 1, so equal pressures stay equal apart from rounding. With strength 1,
  // bp is 0.05 and pressures 100, 200, 100 turn the middle one into 0.9 * 200 + 5 + 5 = 190.
  auto pressure = [&](int k) { p[k + 1] = (1 - 2 * bp) * p[k + 1] + bp * p[k] + bp * p[k + 2]; };

  // With cycles at 0 the positions stay untouched and only the pressure passes run.
  for (int cycle = 0; cycle < c.cycles; ++cycle) {
    for (int k = n - 4; k >= 0; --k) circle(k, k + 1, k + 2, k + 3);
    for (int k = 0; k <= n - 4; ++k) circle(k + 3, k + 2, k + 1, k);
    for (int round = 0; round < 7; ++round) {
      sweep_down();
      sweep_up();
    }
  }
  // s2 must not be below s, or t2 would index before the arrays. For 20 packets with s = 9 and s2
  // = 16, n is 11 and t2 is 7, so k takes 8 and 7 and the pressures of packets 18 and 17 change.
  const int t2 = s2 - s;
  for (int round = 0; round < 5; ++round) {
    for (int k = n - 3; k >= t2; --k) pressure(k);
    for (int k = t2; k <= n - 3; ++k) pressure(k);
  }

  // Write back. The first slot is only read: copying it back is harmless, as
  // its values are unchanged.
  for (int i = 0; i < n; ++i) {
    c_packet& k = *q[s + i];
    k.x = x[i];
    k.y = y[i];
    k.pressure = p[i];
  }
}

}  // namespace paint
