/*
 * Builds one point list out of several strokes. copy_pen_points_flattening_ramps feeds a stroke's
 * points, with adjusted pressures, to add_or_merge, which asks merge_segment_index whether a point
 * already lies along the list and then blends, drops or appends it. Every point carries its source
 * stroke, and smooth finds the seam where that pointer changes between neighbours.
 */
#include "tools/vec/vec_join_points.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "picture/vector/pen_points.h"

namespace paint {

namespace {

constexpr int smoothing_passes = 30;

double distance(const c_points::c_point& a, double x, double y) { return pen_point_distance(a.x, a.y, x, y); }

}  // namespace

double pen_point_distance(double x0, double y0, double x1, double y1) { return std::hypot(x1 - x0, y1 - y0); }

c_points::~c_points() {
  for (int i = 0; i < points.size(); ++i) delete points[i];
}

int c_points::merge_segment_index(double x, double y) const {
  const int n = points.size();
  if (n == 0) return -1;
  const double best_start = distance(*points[n - 1], x, y);
  // A segment must beat the distance to the last point. With points at x = 0, 10 and 50 on a line,
  // (5, 1) is about 45 from the last but has a sum of about 10.2 for the first segment, so the
  // answer is 0.
  double best = best_start;
  int answer = -1;
  for (int j = 0; j + 1 < n; ++j) {
    const c_point& r = *points[j];
    const c_point& s = *points[j + 1];
    const double dr = distance(r, x, y), ds = distance(s, x, y);
    const double l = pen_point_distance(r.x, r.y, s.x, s.y);
    const bool candidate = ds < l || dr < l || (best_start > dr && best_start > ds);
    if (candidate && dr + ds < best) {
      best = dr + ds;
      answer = j;
    }
  }
  return answer;
}

void c_points::add_or_merge(c_point* point, double max_pressure, double scale) {
  const int i = merge_segment_index(point->x, point->y);
  if (i >= 0) {
    c_point& q = *points[i];
    q.x = 0.2 * q.x + 0.8 * point->x;
    q.y = 0.2 * q.y + 0.8 * point->y;
    // With max_pressure 1 and both pressures 0.5 the result is 0.4 * 0.5 + 0.6 * 0.9 = 0.74. The
    // merged point keeps its own stroke and value.
    q.pressure = 0.4 * q.pressure + 0.6 * (0.8 * max_pressure + 0.2 * point->pressure);
    delete point;
    return;
  }
  if (points.size() == 1 && distance(*points[0], point->x, point->y) * scale < 2) {
    delete point;
    return;
  }
  points.push_back(point);
}

// The list's first and last points never move, since a blend changes the middle of a triple. The
// weights e and d carry over from one triple to the next and between passes; d has no lower limit,
// so pressure smoothing fades out away from a seam.
void c_points::smooth() {
  const int n = points.size();
  double e = 0.05, d = 0.02;
  auto blend = [&](int j, bool forward) {
    c_point& a = *points[j];
    c_point& m = *points[j + 1];
    c_point& b = *points[j + 2];
    if (a.stroke == m.stroke && m.stroke == b.stroke) {
      e = std::max(0.03, 0.9 * e);
      d = 0.9 * d;
    } else {
      // The seam: strong weights, weaker on pressure going back.
      e = 0.2;
      d = forward ? 0.1 : 0.05;
    }
    m.x = e * a.x + (1 - 2 * e) * m.x + e * b.x;
    m.y = e * a.y + (1 - 2 * e) * m.y + e * b.y;
    m.pressure = d * a.pressure + (1 - 2 * d) * m.pressure + d * b.pressure;
  };
  for (int pass = 0; pass < smoothing_passes; ++pass) {
    for (int j = 0; j + 2 < n; ++j) blend(j, true);
    for (int j = n - 3; j >= 0; --j) blend(j, false);
  }
}

void copy_pen_points_flattening_ramps(c_points& list, const c_pen_points* stroke, bool flatten_start,
                                      bool flatten_end, double scale) {
  if (!stroke) return;
  const int n = stroke->points.size();
  // The ramps are flattened in this copy, so the stroke keeps its pressures. For 0.1, 0.4, 0.8,
  // 0.7 the start becomes 0.8, 0.8, 0.8, 0.7.
  std::vector<double> pressure(size_t(std::max(n, 0)));
  double max_pressure = 0;
  for (int i = 0; i < n; ++i) {
    pressure[size_t(i)] = stroke->points[i]->pressure;
    if (i == 0 || pressure[size_t(i)] > max_pressure) max_pressure = pressure[size_t(i)];
  }
  if (flatten_start) {
    for (int s = 0; s + 1 < n; ++s)
      if (pressure[size_t(s + 1)] <= pressure[size_t(s)]) {
        for (int i = 0; i < s; ++i) pressure[size_t(i)] = pressure[size_t(s)];
        break;
      }
  }
  if (flatten_end) {
    for (int e = n - 1; e >= 1; --e)
      if (pressure[size_t(e - 1)] <= pressure[size_t(e)]) {
        for (int i = e + 1; i < n; ++i) pressure[size_t(i)] = pressure[size_t(e)];
        break;
      }
  }
  for (int i = 0; i < n; ++i) {
    const c_pen_point& p = *stroke->points[i];
    list.add_or_merge(new c_points::c_point(p.x, p.y, pressure[size_t(i)], p.time, const_cast<c_pen_points*>(stroke)),
                      max_pressure, scale);
  }
}

}  // namespace paint
