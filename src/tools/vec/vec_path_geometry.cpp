/*
 * Measures and edits Bezier paths, where a segment runs from one item's anchor and out handle to
 * the next item's in handle and anchor. Nearest points are found by two methods: recursive halving
 * over a whole path, and stepping along the parameter for a single curve or for two curves at
 * once. The bounds and the overlap test work on control points, so they enclose the curve but may
 * be larger. Trimming and splitting change the items in place, while cloning makes new ones.
 */
#include "tools/vec/vec_path_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "picture/vector/pen_points.h"
#include "picture/vector/vec_path.h"

namespace paint::vec {

namespace {

double distance(c_path_point a, c_path_point b) { return std::hypot(a.x - b.x, a.y - b.y); }

c_path_point lerp(c_path_point a, c_path_point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }


bool finite(c_path_point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Folds every point that counts for the bounds into `take`.
template <class F>
void for_bound_points(const Path* path, F take) {
  const int n = path->items.size();
  for (int i = 0; i < n; ++i) {
    const c_path_item* item = path->items[i];
    take(item->anchor);
    // The first in handle and the last out handle shape no segment, so they must not widen the
    // bounds.
    if (i > 0) take(item->in_handle);
    if (i < n - 1) take(item->out_handle);
  }
}

// A missing or empty path gives 0. Handles count in full: with both anchors at y = 0 and both
// handles at y = 100 the maximum is 100, though the curve peaks at 75.
double bound(const Path* path, bool want_x, bool want_max) {
  if (!path || path->items.empty()) return 0;
  double best = want_max ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  for_bound_points(path, [&](c_path_point p) {
    const double v = want_x ? p.x : p.y;
    best = want_max ? std::max(best, v) : std::min(best, v);
  });
  return best;
}

struct nearest_search {
  c_path_point target;
  double best = 1e12;
  c_path_point point;
  // best runs on across segments, while improved is cleared before each one, so it tells whether
  // that segment holds the nearest point so far.
  bool improved = false;
};

// Halves the piece until its chord is under 1 on both axes (or the depth runs
// out) and compares the start of each final piece.
void nearest_in_piece(nearest_search& s, c_path_point p0, c_path_point p1, c_path_point p2, c_path_point p3,
                      int depth) {
  if ((std::fabs(p3.x - p0.x) < 1 && std::fabs(p3.y - p0.y) < 1) || depth >= max_nearest_depth) {
    // The end of a piece is the start of the next, so comparing starts tests each cut once.
    const double d = distance(p0, s.target);
    if (d < s.best) {
      s.best = d;
      s.point = p0;
      s.improved = true;
    }
    return;
  }
  const c_path_point q0 = mid(p0, p1), q1 = mid(p1, p2), q2 = mid(p2, p3);
  const c_path_point r0 = mid(q0, q1), r1 = mid(q1, q2);
  const c_path_point m = mid(r0, r1);
  nearest_in_piece(s, p0, q0, r0, m, depth + 1);
  nearest_in_piece(s, m, r1, q2, p3, depth + 1);
}

struct int_box {
  long long left, top, right, bottom;
};

long long trunc_ll(double v) {
  // Clamping comes first because casting a double beyond the range of long long is undefined.
  return (long long)std::trunc(std::clamp(v, -9e15, 9e15));
}

int_box control_box(c_path_point a, c_path_point b, c_path_point c, c_path_point d) {
  return {trunc_ll(std::min({a.x, b.x, c.x, d.x})), trunc_ll(std::min({a.y, b.y, c.y, d.y})),
          trunc_ll(std::max({a.x, b.x, c.x, d.x})), trunc_ll(std::max({a.y, b.y, c.y, d.y}))};
}

bool boxes_overlap(const int_box& a, const int_box& b) {
  // Touching boxes count as overlapping. A box ending at 10.2 and one starting at 10.9 both
  // truncate to 10 and so still pass.
  return !(a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top);
}

// The walk step grows with the distance between the two walks' points.
double step_factor(double dx, double dy) {
  if (dx > 20 || dy > 20) return 10;
  if (dx > 10 || dy > 10) return 5;
  if (dx > 5 || dy > 5) return 2;
  return 1;
}

}  // namespace

// Drops end items whose anchor is under 5 scaled units from its neighbour, always leaving at least
// 3. At scale 2, anchors 2 apart measure 4, so the outer one goes. The second loop checks the size
// again because the first may have used up the spare items.
void vec_path_trim_ends(Path* path, double scale) {
  if (!path) return;
  auto& items = path->items;
  while (items.size() > 3 && distance(items[0]->anchor, items[1]->anchor) * scale < 5) {
    c_path_item* first = items[0];
    items.remove(first);
    delete first;
  }
  while (items.size() > 3 &&
         distance(items[items.size() - 1]->anchor, items[items.size() - 2]->anchor) * scale < 5) {
    c_path_item* last = items.back();
    items.pop_back();
    delete last;
  }
}

// The caller owns the copy, which shares no item with the source. Fields are copied by name, so a
// field added to c_path_item needs a line here too.
Path* vec_path_clone(const Path* path) {
  if (!path) return nullptr;
  auto* copy = new Path();
  for (int i = 0; i < path->items.size(); ++i) {
    const c_path_item& from = *path->items[i];
    auto* item = new c_path_item();
    item->in_handle = from.in_handle;
    item->out_handle = from.out_handle;
    item->anchor = from.anchor;
    item->anchor_pressure = from.anchor_pressure;
    for (int k = 0; k < 3; ++k) item->pressure_samples[k] = from.pressure_samples[k];
    item->flag = from.flag;
    copy->items.push_back(item);
  }
  return copy;
}

double vec_path_min_x(const Path* path) { return bound(path, true, false); }
double vec_path_min_y(const Path* path) { return bound(path, false, false); }
double vec_path_max_x(const Path* path) { return bound(path, true, true); }
double vec_path_max_y(const Path* path) { return bound(path, false, true); }

c_path_point bezier_point_at(c_path_point p0, c_path_point p1, c_path_point p2, c_path_point p3, double t) {
  const c_path_point q0 = lerp(p0, p1, t), q1 = lerp(p1, p2, t), q2 = lerp(p2, p3, t);
  return lerp(lerp(q0, q1, t), lerp(q1, q2, t), t);
}

c_path_point bezier_point_at_reversed(c_path_point p0, c_path_point p1, c_path_point p2, c_path_point p3,
                                      double t) {
  return bezier_point_at(p0, p1, p2, p3, 1 - t);
}

// Samples t in steps of 0.001, which is also the precision of the answer. On a tie the smaller t
// stays, and 0 is returned when no distance is below 1e12, as with non-finite input.
double bezier_nearest_t(c_path_point p0, c_path_point p1, c_path_point p2, c_path_point p3, c_path_point point) {
  double best = 1e12;
  double best_t = 0;
  for (double t = 0; t <= 1; t += 0.001) {
    const double d = distance(bezier_point_at(p0, p1, p2, p3, t), point);
    if (d < best) {
      best = d;
      best_t = t;
    }
  }
  return best_t;
}

// Splits the segment at t without changing its shape. The neighbours' facing handles are shortened
// and item is filled in, but placing item between them in the path is left to the caller.
void split_bezier_at(c_path_item* start, c_path_item* item, c_path_item* end, double t) {
  const c_path_point p0 = start->anchor, p1 = start->out_handle, p2 = end->in_handle, p3 = end->anchor;
  const c_path_point q0 = lerp(p0, p1, t), q1 = lerp(p1, p2, t), q2 = lerp(p2, p3, t);
  const c_path_point r0 = lerp(q0, q1, t), r1 = lerp(q1, q2, t);
  start->out_handle = q0;
  item->in_handle = r0;
  item->anchor = lerp(r0, r1, t);
  item->out_handle = r1;
  end->in_handle = q2;
  // Read before the writes below overwrite them. The weights treat the four pressures as evenly
  // spaced and cut at the middle, whatever t is: 0, 0.3, 0.6, 0.9 becomes 0.15, 0.3, 0.45 after
  // the start, then 0.45 at the new anchor and 0.6, 0.75, 0.9 after it.
  const double a0 = start->anchor_pressure;
  const double a1 = start->pressure_samples[0], a2 = start->pressure_samples[1], a3 = start->pressure_samples[2];
  item->anchor_pressure = (a1 + a2) / 2;
  item->pressure_samples[0] = a2;
  item->pressure_samples[1] = (a2 + a3) / 2;
  item->pressure_samples[2] = a3;
  start->pressure_samples[0] = (a0 + a1) / 2;
  start->pressure_samples[1] = a1;
  start->pressure_samples[2] = (a1 + a2) / 2;
}

// Returns the item that starts the nearest segment together with the point on it. The item is null
// when the path is null, has fewer than two items or has no usable segment, so test it before
// using the point.
std::pair<c_path_item*, c_path_point> nearest_point_on_vec_path(const Path* path, c_path_point point) {
  std::pair<c_path_item*, c_path_point> result{nullptr, {0, 0}};
  if (!path) return result;
  nearest_search s;
  s.target = point;
  for (int i = 0; i + 1 < path->items.size(); ++i) {
    c_path_item* a = path->items[i];
    const c_path_item* b = path->items[i + 1];
    // Paths edited in memory or by scripts may hold anything: a non-finite
    // segment has no nearest point.
    if (!finite(a->anchor) || !finite(a->out_handle) || !finite(b->in_handle) || !finite(b->anchor)) continue;
    s.improved = false;
    nearest_in_piece(s, a->anchor, a->out_handle, b->in_handle, b->anchor, 0);
    if (s.improved) result = {a, s.point};
  }
  return result;
}

// Finds the point on the segment from start to end that comes closest to another stroke's path,
// looking just at places on that path within tolerance of reference. A result of (0, 0) also
// stands for nothing found.
c_path_point nearest_stroke_approach(const Path* own, const c_path_item* start, const c_path_item* end,
                                     c_path_point reference, double tolerance,
                                     const ptrvector<c_pen_points>& strokes) {
  c_path_point result{0, 0};
  if (!start || !end) return result;
  const c_path_point s0 = start->anchor, s1 = start->out_handle, s2 = end->in_handle, s3 = end->anchor;
  const double own_chord = distance(s0, s3);
  // Written as a negation so that NaN is rejected too; a zero chord would make the step below
  // infinite.
  if (!(own_chord > 0) || !std::isfinite(own_chord)) return result;
  const int_box own_box = control_box(s0, s1, s2, s3);
  double best = 1e13;
  for (int k = 0; k < strokes.size(); ++k) {
    const c_pen_points* stroke = strokes[k];
    if (!stroke || !stroke->path || stroke->path == own) continue;
    const Path& other = *stroke->path;
    for (int j = 0; j + 1 < other.items.size(); ++j) {
      const c_path_point c0 = other.items[j]->anchor, c1 = other.items[j]->out_handle;
      const c_path_point c2 = other.items[j + 1]->in_handle, c3 = other.items[j + 1]->anchor;
      if (!boxes_overlap(own_box, control_box(c0, c1, c2, c3))) continue;
      const double other_chord = distance(c0, c3);
      if (!(other_chord > 0) || !std::isfinite(other_chord)) continue;
      // Half a unit measured along the chord: a chord of 50 gives a step of 0.01.
      const double step_own = 0.5 / own_chord, step_other = 0.5 / other_chord;
      double factor = 1;
      for (double t = 0; t <= 1; t += step_other * factor) {
        const c_path_point q = bezier_point_at(c0, c1, c2, c3, t);
        if (!(std::fabs(q.x - reference.x) < tolerance && std::fabs(q.y - reference.y) < tolerance &&
              distance(q, reference) < tolerance))
          continue;
        for (double u = 0; u <= 1; u += step_own * factor) {
          const c_path_point p = bezier_point_at(s0, s1, s2, s3, u);
          const double dx = std::fabs(p.x - q.x), dy = std::fabs(p.y - q.y);
          // factor is shared by both walks: it sets the next step here, and its value from the
          // last u also scales the next step of t.
          factor = step_factor(dx, dy);
          // Squared distances order the same way as distances, so no root is needed; best is
          // therefore a square as well.
          const double sq = dx * dx + dy * dy;
          if (sq < best) {
            best = sq;
            result = p;
          }
        }
      }
    }
  }
  return result;
}

}  // namespace paint::vec
