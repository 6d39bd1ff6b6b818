/*
 * Turns a polyline into a chain of cubics: add_point collects positions, then convert computes
 * tangents and fits one range after another. A fit tries many handle lengths along the two end
 * tangents, and each candidate is scored by halving it into a tree and counting the points still
 * inside the leaves' boxes. The cubics hold plain pointers into points_, so they must not be used
 * after clear.
 */
#include "tools/trace/conv_vec.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/math/geometry.h"
#include "base/math/truncate.h"

namespace paint {

namespace {

constexpr int kRefineDepth = 6;

// The integer midpoint, truncated toward zero (the sum cannot overflow in 64
// bits).
int32_t mid(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t(a) + b) / 2); }

// The halves' point sets: the parent's points inside the half's own box.
void fill_points(c_cv_bezier& half, const c_cv_bezier& parent) {
  // Filtering the parent's set means a point lost at one level never returns. A point inside both
  // halves' boxes goes into both sets and counts twice.
  for (c_cv_point* p : parent.points)
    if (half.in_box(*p)) half.points.push_back(p);
  half.coverage = half.points.size();
}

}  // namespace

// A Bezier curve stays within the hull of its control points, so a point outside this box is off
// the curve. A point inside may still be far away, hence the halving into smaller boxes.
bool c_cv_bezier::in_box(const c_cv_point& p) const {
  const int32_t left = std::min({x0, x1, x2, x3}), right = std::max({x0, x1, x2, x3});
  const int32_t top = std::min({y0, y1, y2, y3}), bottom = std::max({y0, y1, y2, y3});
  return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
}

int32_t c_cv_bezier::coverage_of(c_cv_bezier& cubic) {
  if (cubic.first_half)
    cubic.coverage = coverage_of(*cubic.first_half) + coverage_of(*cubic.second_half);
  else
    cubic.coverage = cubic.points.size();
  return cubic.coverage;
}

// Each pass deepens the tree already built. A level of the tree uses up two of the depth, so depth
// 6 gives at most three halvings in a row, eight leaves: refine 6, split 5, refine 4, split 3,
// refine 2, split 1.
void c_cv_bezier::refine(c_cv_bezier& cubic, int depth) {
  for (int i = 1; i < depth; ++i) {
    split(cubic, i);
    if (int64_t(coverage_of(cubic)) * 2 < cubic.points.size()) break;
  }
}

void c_cv_bezier::split(c_cv_bezier& cubic, int depth) {
  if (depth == 0) return;
  if (std::llabs(int64_t(cubic.x3) - cubic.x0) <= 2 && std::llabs(int64_t(cubic.y3) - cubic.y0) <= 2) return;
  if (!cubic.first_half) {
    // de Casteljau at one half.
    const int32_t x01 = mid(cubic.x0, cubic.x1), y01 = mid(cubic.y0, cubic.y1);
    const int32_t x12 = mid(cubic.x1, cubic.x2), y12 = mid(cubic.y1, cubic.y2);
    const int32_t x23 = mid(cubic.x2, cubic.x3), y23 = mid(cubic.y2, cubic.y3);
    const int32_t x012 = mid(x01, x12), y012 = mid(y01, y12);
    const int32_t x123 = mid(x12, x23), y123 = mid(y12, y23);
    const int32_t xm = mid(x012, x123), ym = mid(y012, y123);
    auto first = std::make_unique<c_cv_bezier>();
    first->x0 = cubic.x0, first->y0 = cubic.y0;
    first->x1 = x01, first->y1 = y01;
    first->x2 = x012, first->y2 = y012;
    first->x3 = xm, first->y3 = ym;
    auto second = std::make_unique<c_cv_bezier>();
    second->x0 = xm, second->y0 = ym;
    second->x1 = x123, second->y1 = y123;
    second->x2 = x23, second->y2 = y23;
    second->x3 = cubic.x3, second->y3 = cubic.y3;
    fill_points(*first, cubic);
    fill_points(*second, cubic);
    cubic.first_half = std::move(first);
    cubic.second_half = std::move(second);
  }
  refine(*cubic.first_half, depth - 1);
  refine(*cubic.second_half, depth - 1);
}

void c_conv_vec::add_point(double x, double y, double pressure) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  const int32_t ix = trunc_to_int(x * 256), iy = trunc_to_int(y * 256);
  if (!points_.empty() && points_.back()->x == ix && points_.back()->y == iy) return;
  auto p = std::make_unique<c_cv_point>();
  p->x = ix;
  p->y = iy;
  p->pressure = pressure;
  points_.push_back(std::move(p));
}

void c_conv_vec::clear() {
  cubics_.clear();
  points_.clear();
  range_start = range_end = 0;
}

// Needs at least two points, which convert checks. An inner point takes the normalised sum of its
// incoming and outgoing unit directions, so segment length has no weight: (1, 0) then (0, 1) gives
// about (0.71, 0.71).
void c_conv_vec::compute_tangents() {
  const int n = static_cast<int>(points_.size());
  // The unit direction from a to b; a zero difference stays zero.
  auto unit = [](const c_cv_point& a, const c_cv_point& b) {
    return vec_normalize(double(b.x) - a.x, double(b.y) - a.y);
  };
  for (int i = 0; i < n; ++i) {
    c_cv_point& p = *points_[i];
    c_dvector t(0, 0);
    if (i == 0) {
      t = unit(*points_[0], *points_[1]);
    } else if (i == n - 1) {
      t = unit(*points_[n - 2], *points_[n - 1]);
    } else {
      const c_dvector in = unit(*points_[i - 1], p), out = unit(p, *points_[i + 1]);
      t = vec_normalize(in.x + out.x, in.y + out.y);
    }
    p.tangent_x = t.x;
    p.tangent_y = t.y;
  }
}

void c_conv_vec::try_candidate(std::unique_ptr<c_cv_bezier>& best, int s, int e, int a, int b) {
  const c_cv_point& f = *points_[s];
  const c_cv_point& l = *points_[e - 1];
  const double chord = std::hypot(double(l.x) - f.x, double(l.y) - f.y);
  auto c = std::make_unique<c_cv_bezier>();
  c->x0 = f.x, c->y0 = f.y;
  // With a chord of 1000 units and a = 30 the first handle lies 300 units along the start tangent;
  // the second runs backward from the end point.
  c->x1 = trunc_to_int(f.x + f.tangent_x * chord * a / 100);
  c->y1 = trunc_to_int(f.y + f.tangent_y * chord * a / 100);
  c->x2 = trunc_to_int(l.x - l.tangent_x * chord * b / 100);
  c->y2 = trunc_to_int(l.y - l.tangent_y * chord * b / 100);
  c->x3 = l.x, c->y3 = l.y;
  c->a = a;
  c->b = b;
  for (int i = s; i < e; ++i) c->points.push_back(points_[i].get());
  c->coverage = c->points.size();
  c_cv_bezier::refine(*c, kRefineDepth);
  c_cv_bezier::coverage_of(*c);
  if (!best || c->coverage > best->coverage) best = std::move(c);
}

std::unique_ptr<c_cv_bezier> c_conv_vec::fit_range(int s, int e) {
  if (e - s < 3) return nullptr;
  std::unique_ptr<c_cv_bezier> best;
  for (int a = 100; a >= 0; a -= 5) {
    try_candidate(best, s, e, a, a);
    if (best->a == a && best->b == a) {
      // Handles this long already leave many points outside the control box:
      // shorter ones will not do better.
      int inside = 0;
      for (int i = s; i < e; ++i) inside += best->in_box(*points_[i]);
      if (inside < (e - s) * 9 / 10) break;
    }
    // With the equal pair above, this covers both handles from 0 to 100 percent in steps of 5, up
    // to 441 candidates.
    for (int k = 0; k < a; k += 5) {
      try_candidate(best, s, e, a, k);
      try_candidate(best, s, e, k, a);
    }
  }
  return best;
}

void c_conv_vec::convert() {
  cubics_.clear();
  const int n = static_cast<int>(points_.size());
  if (n < 2) return;
  compute_tangents();
  range_start = 0;
  range_end = n;
  while (range_start < n - 1) {
    std::unique_ptr<c_cv_bezier> cubic = fit_range(range_start, range_end);
    if (!cubic) break;
    const int count = cubic->points.size();
    // A range of up to 5 points passes whatever its coverage, which ends the halving; 6 points
    // halve to 3, the least fit_range accepts. With 40 points, coverage below 38 means another
    // try.
    if (count > 5 && c_cv_bezier::coverage_of(*cubic) < count * 19 / 20) {
      range_end = (range_end + range_start) / 2;
      continue;
    }
    cubics_.push_back(std::move(cubic));
    // Sharing the end point keeps the chain unbroken, and the next cubic again tries the whole
    // rest first.
    range_start = range_end - 1;
    range_end = n;
  }
}

}  // namespace paint
