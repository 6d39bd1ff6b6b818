#include "tools/vec/vec_stroke.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>
#include <numbers>

#include "brush/types/stroke_math.h"
#include "picture/vector/pen_points.h"
#include "picture/vector/vec_path.h"
#include "platform/core/debug.h"
#include "tools/vec/vec_path_geometry.h"

namespace paint::vec {

namespace {

using std::numbers::pi;
constexpr double handle_ratio = 0.3889;
constexpr int smoothing_passes = 100;
constexpr double fit_pressure_floor = 100;  // dense points at or below it are left out at the ends
constexpr int score_depth = 9;
constexpr double min_pressure_sample = 0.02;

// The process-wide scoring switch: full until the first to_path.
bool g_scoring_pruned = false;

// x × 256 truncated toward zero. Coordinates are limited to ±2^21 pixels so
// that sums of two stay inside 32 bits; NaN counts as 0.
int32_t to_fixed(double v) {
  if (!(v == v)) return 0;
  const double limit = 2097152.0 * 256.0;
  return int32_t(std::trunc(std::clamp(v * 256.0, -limit, limit)));
}


double length(double x, double y) { return std::sqrt(x * x + y * y); }

// The unit vector, or zero for a zero vector.
c_path_point unit(double x, double y) {
  const double l = length(x, y);
  if (l == 0) return {0, 0};
  return {x / l, y / l};
}

// The direction angle in [0, 2π).
double direction(double x, double y) {
  double a = std::atan2(y, x);
  if (a < 0) a += 2 * pi;
  return a;
}

// The angle at a corner between the legs to `back` and to `ahead`: π for a
// straight continuation, near 0 for a turn back; 0 for a zero leg.
double corner_angle(c_path_point corner, c_path_point back, c_path_point ahead) {
  const double bx = back.x - corner.x, by = back.y - corner.y;
  const double ax = ahead.x - corner.x, ay = ahead.y - corner.y;
  if (length(bx, by) == 0 || length(ax, ay) == 0) return 0;
  double a = std::fabs(direction(ax, ay) - direction(bx, by));
  if (a > pi) a = 2 * pi - a;
  return a;
}

void append_dense(c_stroke& s, c_path_point p, double pressure) {
  auto* d = new c_stroke_point();
  d->x = p.x;
  d->y = p.y;
  d->x256 = to_fixed(p.x);
  d->y256 = to_fixed(p.y);
  d->pressure = pressure;
  s.points.push_back(d);
}

// Appends the start of each of the 2^depth pieces of the cubic, its
// pressure running linearly from pa to pb.
void emit_pieces(c_stroke& s, c_path_point p0, c_path_point p1, c_path_point p2, c_path_point p3, double pa,
                 double pb, int depth) {
  if (depth == 0) {
    append_dense(s, p0, pa);
    return;
  }
  const c_path_point q0 = mid(p0, p1), q1 = mid(p1, p2), q2 = mid(p2, p3);
  const c_path_point r0 = mid(q0, q1), r1 = mid(q1, q2);
  const c_path_point m = mid(r0, r1);
  const double pm = (pa + pb) * 0.5;
  emit_pieces(s, p0, q0, r0, m, pa, pm, depth - 1);
  emit_pieces(s, m, r1, q2, p3, pm, pb, depth - 1);
}

// With the window full: emits the interval B → C with D = (x, y) ahead and
// shifts the window.
void emit_interval(c_stroke& s, double x, double y, double pressure) {
  const c_path_point a = s.window_a, b = s.window_b, c = s.window_c, d{x, y};
  const double d1x = b.x - a.x, d1y = b.y - a.y;
  const double d2x = c.x - b.x, d2y = c.y - b.y;
  const double d3x = d.x - c.x, d3y = d.y - c.y;
  const c_path_point e1 = unit(d1x, d1y), e2 = unit(d2x, d2y), e3 = unit(d3x, d3y);
  const c_path_point tb = unit(e1.x + e2.x, e1.y + e2.y);
  const c_path_point tc = unit(e2.x + e3.x, e2.y + e3.y);
  const double angle_b = corner_angle(b, a, c);
  const double angle_c = corner_angle(c, b, d);
  const double l1 = length(d1x, d1y), l2 = length(d2x, d2y), l3 = length(d3x, d3y);
  double hb = handle_ratio * std::min(l1, l2);
  double hc = handle_ratio * std::min(l2, l3);
  // Sharp corners get shorter handles, so the curve does not overshoot them.
  if (angle_b > 0 && angle_b < pi / 2) hb *= angle_b / (pi / 2);
  if (angle_c > 0 && angle_c < pi / 2) hc *= angle_c / (pi / 2);
  emit_pieces(s, b, {b.x + tb.x * hb, b.y + tb.y * hb}, {c.x - tc.x * hc, c.y - tc.y * hc}, c,
              s.window_pressure, pressure, 3);
  s.window_a = b;
  s.window_b = c;
  s.window_c = d;
  s.window_pressure = pressure;
}

// The points each level of halving keeps, `stride` (at most max_run_points)
// each. Made once and reused by every candidate, so nothing is allocated
// while scoring.
struct score_scratch {
  score_scratch(int depth, int count)
      : stride(std::clamp(count, 1, max_run_points)),
        xs(new int32_t[size_t(depth + 1) * size_t(stride)]),
        ys(new int32_t[size_t(depth + 1) * size_t(stride)]) {}
  int stride;
  std::unique_ptr<int32_t[]> xs, ys;
  int32_t* level_x(int level) { return xs.get() + size_t(level) * size_t(stride); }
  int32_t* level_y(int level) { return ys.get() + size_t(level) * size_t(stride); }
};

// Copies the points inside the box of the control points (bounds inclusive)
// to kx, ky; returns how many.
int keep_inside(const int32_t c[8], const int32_t* xs, const int32_t* ys, int n, int32_t* kx, int32_t* ky) {
  const int32_t left = std::min({c[0], c[2], c[4], c[6]}), right = std::max({c[0], c[2], c[4], c[6]});
  const int32_t top = std::min({c[1], c[3], c[5], c[7]}), bottom = std::max({c[1], c[3], c[5], c[7]});
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    // Written always, kept only when inside: no branch to mispredict.
    kx[kept] = xs[i];
    ky[kept] = ys[i];
    kept += (xs[i] >= left) & (xs[i] <= right) & (ys[i] >= top) & (ys[i] <= bottom);
  }
  return kept;
}

// Integer de Casteljau at one half; each midpoint is the sum halved toward
// zero. Coordinates are at most 2^29 in magnitude, so the sums fit.
void halve(const int32_t c[8], int32_t first[8], int32_t second[8]) {
  int32_t q[6], r[4], m[2];
  for (int k = 0; k < 2; ++k) {
    q[k] = (c[k] + c[2 + k]) / 2;
    q[2 + k] = (c[2 + k] + c[4 + k]) / 2;
    q[4 + k] = (c[4 + k] + c[6 + k]) / 2;
    r[k] = (q[k] + q[2 + k]) / 2;
    r[2 + k] = (q[2 + k] + q[4 + k]) / 2;
    m[k] = (r[k] + r[2 + k]) / 2;
  }
  const int32_t a[8] = {c[0], c[1], q[0], q[1], r[0], r[1], m[0], m[1]};
  const int32_t b[8] = {m[0], m[1], r[2], r[3], q[4], q[5], c[6], c[7]};
  std::copy(a, a + 8, first);
  std::copy(b, b + 8, second);
}

int32_t score_level(const int32_t c[8], const int32_t* xs, const int32_t* ys, int n, int depth, int count,
                    score_scratch& scratch, bool pruned);

// Scores a node of depth ≥ 1 from the points inside its box.
int32_t score_inside(const int32_t c[8], const int32_t* kx, const int32_t* ky, int kept, int depth, int count,
                     score_scratch& scratch, bool pruned) {
  // No point left: every leaf below would count 0 (and the pruned form
  // would return the first half's 0 as well).
  if (kept == 0) return 0;
  int32_t first[8], second[8];
  halve(c, first, second);
  const int32_t s1 = score_level(first, kx, ky, kept, depth - 1, count / 2, scratch, pruned);
  if (pruned && count > 20 && s1 < 0.2 * count) return s1;
  return s1 + score_level(second, kx, ky, kept, depth - 1, count / 2, scratch, pruned);
}

int32_t score_level(const int32_t c[8], const int32_t* xs, const int32_t* ys, int n, int depth, int count,
                    score_scratch& scratch, bool pruned) {
  if (depth == 0) {
    const int32_t left = std::min({c[0], c[2], c[4], c[6]}), right = std::max({c[0], c[2], c[4], c[6]});
    const int32_t top = std::min({c[1], c[3], c[5], c[7]}), bottom = std::max({c[1], c[3], c[5], c[7]});
    int kept = 0;
    for (int i = 0; i < n; ++i) kept += (xs[i] >= left) & (xs[i] <= right) & (ys[i] >= top) & (ys[i] <= bottom);
    return kept;
  }
  int32_t* kx = scratch.level_x(depth);
  int32_t* ky = scratch.level_y(depth);
  return score_inside(c, kx, ky, keep_inside(c, xs, ys, n, kx, ky), depth, count, scratch, pruned);
}

// The fixed-point coordinates of a list of points, side by side.
struct fixed_points {
  fixed_points(c_stroke_point* const* points, int count) : x(size_t(std::max(count, 0))), y(x.size()) {
    for (int i = 0; i < count; ++i) {
      x[size_t(i)] = points[i]->x256;
      y[size_t(i)] = points[i]->y256;
    }
  }
  std::vector<int32_t> x, y;
};

// The boxes of blocks of consecutive points. A stroke's points stay close to
// their neighbours, so a small box meets few blocks, and a filter passes over
// the others without looking at their points.
struct point_blocks {
  static constexpr int size = 16;
  explicit point_blocks(const fixed_points& p) {
    const size_t n = p.x.size();
    for (size_t b = 0; b < n; b += size) {
      const size_t e = std::min(n, b + size);
      left.push_back(*std::min_element(p.x.begin() + long(b), p.x.begin() + long(e)));
      right.push_back(*std::max_element(p.x.begin() + long(b), p.x.begin() + long(e)));
      top.push_back(*std::min_element(p.y.begin() + long(b), p.y.begin() + long(e)));
      bottom.push_back(*std::max_element(p.y.begin() + long(b), p.y.begin() + long(e)));
    }
  }
  std::vector<int32_t> left, right, top, bottom;
};

// keep_inside over the points [start, start + n) of the list.
int keep_inside_blocks(const int32_t c[8], const fixed_points& p, const point_blocks& blocks, int start, int n,
                       int32_t* kx, int32_t* ky) {
  const int32_t left = std::min({c[0], c[2], c[4], c[6]}), right = std::max({c[0], c[2], c[4], c[6]});
  const int32_t top = std::min({c[1], c[3], c[5], c[7]}), bottom = std::max({c[1], c[3], c[5], c[7]});
  int kept = 0;
  const int end = start + n;
  for (int i = start; i < end;) {
    const int b = i / point_blocks::size;
    const int block_end = std::min(end, (b + 1) * point_blocks::size);
    if (blocks.left[size_t(b)] <= right && blocks.right[size_t(b)] >= left && blocks.top[size_t(b)] <= bottom &&
        blocks.bottom[size_t(b)] >= top)
      kept += keep_inside(c, p.x.data() + i, p.y.data() + i, block_end - i, kx + kept, ky + kept);
    i = block_end;
  }
  return kept;
}

// The pruned score when it is below `target`, else some value at or above
// target. Where a node may stop at its first half and target ≤ 0.2 × count,
// the node scores below target exactly when its first half does, and then
// scores what the half does (a half at 0.2 × count or more would carry the
// node past target). So the walk follows first halves down to where that no
// longer holds and scores only there. It filters nothing on the way: a
// half's control points lie inside its parent's box (every midpoint stays
// between the two values it halves), so the points a node keeps are just
// the points inside its own box, and a box left empty above leaves it empty.
int32_t score_level_below(const int32_t c[8], const fixed_points& list, const point_blocks& blocks, int start, int n,
                          int depth, int count, int32_t target, score_scratch& scratch) {
  int32_t node[8], first[8], second[8];
  std::copy(c, c + 8, node);
  while (depth > 0 && count > 20 && target <= 0.2 * count) {
    halve(node, first, second);
    std::copy(first, first + 8, node);
    --depth;
    count /= 2;
  }
  int32_t* kx = scratch.level_x(depth);
  int32_t* ky = scratch.level_y(depth);
  const int kept = keep_inside_blocks(node, list, blocks, start, n, kx, ky);
  return depth == 0 ? kept : score_inside(node, kx, ky, kept, depth, count, scratch, true);
}

int32_t score_fixed(const m_bezier_i& cubic, c_stroke_point* const* points, int depth, int count, bool pruned) {
  depth = std::max(depth, 0);
  count = std::clamp(count, 0, max_run_points);
  const fixed_points run(points, count);
  score_scratch scratch(depth, count);
  const int32_t c[8] = {cubic.x0, cubic.y0, cubic.x1, cubic.y1, cubic.x2, cubic.y2, cubic.x3, cubic.y3};
  return score_level(c, run.x.data(), run.y.data(), count, depth, count, scratch, pruned);
}

m_bezier* new_cubic(c_path_point p0, c_path_point p1, c_path_point p2, c_path_point p3, double start_pressure,
                    double end_pressure) {
  auto* b = new m_bezier(p0, p1, p2, p3);
  b->start_pressure = start_pressure;
  b->end_pressure = end_pressure;
  return b;
}

// The handle-length grid search over one run of at least 3 points, F to L
// with the chord c: candidate (l, o) is the cubic
// (F, F + tF·c·l/480, L − tL·c·o/480, L). The run's fixed-point coordinates
// come from the caller, so that a growing run does not copy them again.
class run_search {
public:
  run_search(c_stroke_point* const* points, int m, const fixed_points& list, const point_blocks& blocks, int start,
             score_scratch& scratch, bool pruned)
      : f_(*points[0]),
        l_(*points[m - 1]),
        m_(m),
        scored_(std::min(m, max_run_points)),
        list_(list),
        blocks_(blocks),
        start_(start),
        scratch_(scratch),
        pruned_(pruned),
        chord_(length(l_.x - f_.x, l_.y - f_.y)) {
    for (auto& row : coarse_)
      for (coarse_score& s : row) s = {0, false, false};
  }

  // Whether some coarse candidate covers at least f per point; the full
  // search's best would then too, as it scores at least as high. Tries the
  // hint first, then the others by their distance in the grid from it (good
  // steps change little while a run grows), and leaves the hint at the
  // candidate that did.
  bool reaches(double f, int& hint_l, int& hint_o) {
    // The least score that reaches f, by the comparison the bar is tested with.
    int32_t target = int32_t(std::max(0.0, std::ceil(f * m_) - 2));
    while (double(target) / m_ < f) ++target;
    auto good = [&](int sl, int so) {
      coarse_score& s = coarse_[sl / 20 - 1][so / 20 - 1];
      if (!s.known) {
        s.value = pruned_ ? below(sl, so, target) : score(sl, so);
        s.known = true;
        s.exact = !pruned_ || s.value < target;
      }
      return s.value >= target;
    };
    const int l0 = hint_l, o0 = hint_o;
    if (good(l0, o0)) return true;
    for (int ring = 1; ring <= 10; ++ring)
      for (int sl = l0 - 20 * ring; sl <= l0 + 20 * ring; sl += 20)
        for (int so = o0 - 20 * ring; so <= o0 + 20 * ring; so += 20) {
          if (sl < 20 || sl > 220 || so < 20 || so > 220) continue;
          if (std::max(std::abs(sl - l0), std::abs(so - o0)) != 20 * ring) continue;  // not on this ring
          if (good(sl, so)) {
            hint_l = sl, hint_o = so;
            return true;
          }
        }
    return false;
  }

  // The best candidate: the coarse grid 20…220 in both steps, then 5…15 more
  // in both around its best. Highest score wins; on a tie the longer handles,
  // then the earlier candidate. A candidate counts only when its score exceeds
  // m × threshold; null when none does.
  m_bezier* best(double threshold) {
    bool found = false;
    int32_t best_score = 0;
    double best_handles = 0;
    int best_l = 0, best_o = 0;
    auto consider = [&](int sl, int so, int32_t s) {
      if (!(s > m_ * threshold)) return;
      const c_path_point p1 = handle_l(sl), p2 = handle_o(so);
      const double handles = length(p1.x - f_.x, p1.y - f_.y) + length(l_.x - p2.x, l_.y - p2.y);
      if (!found || s > best_score || (s == best_score && handles > best_handles)) {
        found = true;
        best_score = s, best_handles = handles, best_l = sl, best_o = so;
      }
    };
    for (int sl = 20; sl < 240; sl += 20)
      for (int so = 20; so < 240; so += 20) consider(sl, so, coarse(sl, so));
    if (!found) return nullptr;
    const int l0 = best_l, o0 = best_o;
    for (int dl = 5; dl <= 15; dl += 5)
      for (int dn = 5; dn <= 15; dn += 5) consider(l0 + dl, o0 + dn, score(l0 + dl, o0 + dn));
    m_bezier* b =
        new_cubic({f_.x, f_.y}, handle_l(best_l), handle_o(best_o), {l_.x, l_.y}, f_.pressure, l_.pressure);
    b->step_l = best_l;
    b->step_o = best_o;
    b->score = best_score;
    b->data->score = best_score;
    return b;
  }

private:
  c_path_point handle_l(int sl) const {
    return {f_.x + f_.tangent_x * chord_ * sl / 480, f_.y + f_.tangent_y * chord_ * sl / 480};
  }
  c_path_point handle_o(int so) const {
    return {l_.x - l_.tangent_x * chord_ * so / 480, l_.y - l_.tangent_y * chord_ * so / 480};
  }

  void fixed_cubic(int sl, int so, int32_t c[8]) const {
    const c_path_point p1 = handle_l(sl), p2 = handle_o(so);
    const int32_t v[8] = {to_fixed(f_.x), to_fixed(f_.y), to_fixed(p1.x), to_fixed(p1.y),
                          to_fixed(p2.x), to_fixed(p2.y), to_fixed(l_.x), to_fixed(l_.y)};
    std::copy(v, v + 8, c);
  }

  int32_t score(int sl, int so) {
    int32_t c[8];
    fixed_cubic(sl, so, c);
    return score_level(c, list_.x.data() + start_, list_.y.data() + start_, scored_, score_depth, scored_, scratch_,
                       pruned_);
  }

  int32_t below(int sl, int so, int32_t target) {
    int32_t c[8];
    fixed_cubic(sl, so, c);
    return score_level_below(c, list_, blocks_, start_, scored_, score_depth, scored_, target, scratch_);
  }

  // Coarse scores are kept: reaches() and best() may both want them.
  int32_t coarse(int sl, int so) {
    coarse_score& s = coarse_[sl / 20 - 1][so / 20 - 1];
    if (!s.exact) s = {score(sl, so), true, true};
    return s.value;
  }

  const c_stroke_point& f_;
  const c_stroke_point& l_;
  const int m_, scored_;
  const fixed_points& list_;  // the run is list_[start_, start_ + m_)
  const point_blocks& blocks_;
  const int start_;
  score_scratch& scratch_;
  const bool pruned_;
  const double chord_;
  struct coarse_score {
    int32_t value;
    bool known;
    bool exact;  // else only known to reach the target
  };
  coarse_score coarse_[11][11];
};

// Cuts the fit list into runs, each covered by one cubic.
//
// A run grows in fives from its first end while the coverage per point keeps
// up with a rising bar; its cubic is that of the run that fell below the bar,
// or of the last run when the list ran out or the run reached the cap of one
// scoring pass. The plain form runs the full search on every run. The fast
// form gives the same cubics: while a run keeps growing, only the fact that
// its best reaches the bar matters, and any one candidate that reaches it
// shows that (usually the one that did for the run before). So the full
// search runs only for the run that fell below the bar, and once more for the
// last run that reached it when growing stopped there.
class segmenter {
public:
  segmenter(c_stroke_point* const* list, int n, bool plain)
      : list_(list),
        n_(n),
        plain_(plain),
        pruned_(g_scoring_pruned),
        coords_(list, plain ? 0 : n),
        blocks_(coords_),
        scratch_(score_depth, plain ? 1 : std::min(n, max_run_points)) {}

  void fit(c_stroke& s) {
    int end = std::min(100, n_ / 10);
    int start = 0;
    while (start < n_ - 1) {
      const int tried_end = end;
      m_bezier* cubic = grow(start, end);
      if (cubic) {
        s.segments.push_back(cubic);
        start = end;
      } else if (end == tried_end && tried_end != start) {
        break;  // the run could not be fitted and would be tried again unchanged
      }
      end = std::min(n_ - 1, start + 10);
    }
  }

private:
  // Grows the run from [start, end); `end` is left after the run whose
  // cubic is returned.
  m_bezier* grow(int start, int& end) {
    if (start == end) return nullptr;
    double f = 0.01;
    const double g = 2.0 / n_;
    std::unique_ptr<m_bezier> cubic;
    int reached_end = -1;  // a run shown to reach the bar whose cubic is not made yet
    int hint_l = 120, hint_o = 120;
    while (end < n_) {
      // One scoring pass holds max_run_points: the run stops growing there.
      if (end - start > max_run_points) {
        end -= 5;
        break;
      }
      const int m = end - start;
      if (!plain_ && m > 2) {
        run_search run(list_ + start, m, coords_, blocks_, start, scratch_, pruned_);
        if (run.reaches(f, hint_l, hint_o)) {
          cubic.reset();
          reached_end = end;
        } else {
          cubic.reset(run.best(0));
          reached_end = -1;
          if (cubic && double(cubic->score) / m < f) return cubic.release();
        }
      } else {
        cubic.reset(fit_bezier(list_ + start, m, 0));
        reached_end = -1;
        if (cubic && double(cubic->score) / m < f) return cubic.release();
      }
      end += 5;
      f += g;
      if (n_ - start < 40) f += g;
    }
    if (reached_end >= 0) {
      run_search run(list_ + start, reached_end - start, coords_, blocks_, start, scratch_, pruned_);
      cubic.reset(run.best(0));
    }
    return cubic.release();
  }

  c_stroke_point* const* list_;
  const int n_;
  const bool plain_;
  const bool pruned_;
  const fixed_points coords_;  // the fast form's
  const point_blocks blocks_;
  score_scratch scratch_;
};

// The dense points' coordinates and pressures side by side.
struct dense_arrays {
  explicit dense_arrays(const ptrvector<c_stroke_point>& points)
      : x(size_t(points.size())), y(x.size()), pressure(x.size()) {
    for (int i = 0; i < points.size(); ++i) {
      x[size_t(i)] = points[i]->x;
      y[size_t(i)] = points[i]->y;
      pressure[size_t(i)] = points[i]->pressure;
    }
  }
  void store(ptrvector<c_stroke_point>& points) const {
    for (int i = 0; i < points.size(); ++i) {
      points[i]->x = x[size_t(i)];
      points[i]->y = y[size_t(i)];
      points[i]->pressure = pressure[size_t(i)];
    }
  }
  std::vector<double> x, y, pressure;
};

// One smoothing pass over the interior points, forward and then backward,
// in place: v ← w·v(prev) + (1 − 2w)·v + w·v(next).
void smooth_plain(ptrvector<c_stroke_point>& points, double w, double v) {
  const int n = points.size();
  auto smooth = [&](int i) {
    c_stroke_point& p = *points[i];
    const c_stroke_point& a = *points[i - 1];
    const c_stroke_point& b = *points[i + 1];
    p.x = w * a.x + (1 - 2 * w) * p.x + w * b.x;
    p.y = w * a.y + (1 - 2 * w) * p.y + w * b.y;
    p.pressure = v * a.pressure + (1 - 2 * v) * p.pressure + v * b.pressure;
  };
  for (int i = 1; i <= n - 2; ++i) smooth(i);
  for (int i = n - 2; i >= 1; --i) smooth(i);
}

// The same pass with the same arithmetic on arrays. Each pass is one long
// chain of dependent additions per channel; here the value just written
// stays in a register instead of going through memory, and the three
// channels' chains overlap.
void smooth_arrays(dense_arrays& d, double w, double v) {
  const int n = int(d.x.size());
  double* x = d.x.data();
  double* y = d.y.data();
  double* p = d.pressure.data();
  const double cw = 1 - 2 * w, cv = 1 - 2 * v;
  double ax = x[0], ay = y[0], ap = p[0];
  for (int i = 1; i <= n - 2; ++i) {
    ax = w * ax + cw * x[i] + w * x[i + 1];
    ay = w * ay + cw * y[i] + w * y[i + 1];
    ap = v * ap + cv * p[i] + v * p[i + 1];
    x[i] = ax, y[i] = ay, p[i] = ap;
  }
  double bx = x[n - 1], by = y[n - 1], bp = p[n - 1];
  for (int i = n - 2; i >= 1; --i) {
    bx = w * x[i - 1] + cw * x[i] + w * bx;
    by = w * y[i - 1] + cw * y[i] + w * by;
    bp = v * p[i - 1] + cv * p[i] + v * bp;
    x[i] = bx, y[i] = by, p[i] = bp;
  }
}

// The pressure of the dense point nearest to p (the first of equals); 1.0
// without dense points.
double pressure_near(const dense_arrays& d, c_path_point p) {
  double best = 1e10;
  double pressure = 1.0;
  for (size_t i = 0; i < d.x.size(); ++i) {
    const double dx = d.x[i] - p.x, dy = d.y[i] - p.y;
    const double sq = dx * dx + dy * dy;
    if (sq < best) {
      best = sq;
      pressure = std::max(min_pressure_sample, d.pressure[i]);
    }
  }
  return pressure;
}

}  // namespace

m_bezier::m_bezier(c_path_point p0, c_path_point p1, c_path_point p2, c_path_point p3)
    : p0(p0), p1(p1), p2(p2), p3(p3), data(std::make_unique<m_bezier_i>()) {
  data->x0 = to_fixed(p0.x), data->y0 = to_fixed(p0.y);
  data->x1 = to_fixed(p1.x), data->y1 = to_fixed(p1.y);
  data->x2 = to_fixed(p2.x), data->y2 = to_fixed(p2.y);
  data->x3 = to_fixed(p3.x), data->y3 = to_fixed(p3.y);
}

c_stroke::~c_stroke() {
  for (int i = 0; i < points.size(); ++i) delete points[i];
  for (int i = 0; i < segments.size(); ++i) delete segments[i];
}

void vec_fit_add_point(c_stroke* s, double x, double y, double pressure) {
  switch (s->window_count) {
    case 0:
      s->window_b = {x, y};
      s->window_a = {x - 1, y - 1};  // replaced once the third point gives the real one
      s->window_pressure = pressure;
      s->window_count = 1;
      return;
    case 1:
      s->window_c = {x, y};
      s->window_count = 2;
      return;
    case 2: {
      // A point before the first, standing to it as the third stands to the second.
      const c_point2 a =
          mirror_point_across_bisector(s->window_b.x, s->window_b.y, s->window_c.x, s->window_c.y, x, y);
      s->window_a = {a.x, a.y};
      s->window_count = 3;
      break;
    }
    default:
      break;
  }
  emit_interval(*s, x, y, pressure);
}

void vec_fit_finish(c_stroke* s) {
  if (s->window_count < 3) return;
  const c_point2 e =
      mirror_point_across_bisector(s->window_c.x, s->window_c.y, s->window_b.x, s->window_b.y, s->window_a.x,
                                   s->window_a.y);
  emit_interval(*s, e.x, e.y, 1.0);
  append_dense(*s, {e.x, e.y}, 1.0);
  s->window_count = 0;
}

void compute_stroke_tangents(c_stroke_point* const* p, int n) {
  if (n < 3) return;
  for (int i = 1; i < n - 1; ++i) {
    const c_path_point a = unit(p[i]->x - p[i - 1]->x, p[i]->y - p[i - 1]->y);
    const c_path_point b = unit(p[i + 1]->x - p[i]->x, p[i + 1]->y - p[i]->y);
    const c_path_point t = unit(a.x + b.x, a.y + b.y);
    p[i]->tangent_x = t.x;
    p[i]->tangent_y = t.y;
  }
  const c_path_point first = unit(p[1]->x - p[0]->x, p[1]->y - p[0]->y);
  const c_path_point last = unit(p[n - 1]->x - p[n - 2]->x, p[n - 1]->y - p[n - 2]->y);
  p[0]->tangent_x = first.x, p[0]->tangent_y = first.y;
  p[n - 1]->tangent_x = last.x, p[n - 1]->tangent_y = last.y;
}

std::pair<int, int> prepare_fit_points(c_stroke_point* const* points, int n) {
  if (n < 3) return {0, 0};
  int first = 0, last = n - 1;
  for (int i = 0; i < n; ++i)
    if (points[i]->pressure > fit_pressure_floor) {
      first = i;
      break;
    }
  for (int i = n - 1; i >= 0; --i)
    if (points[i]->pressure > fit_pressure_floor) {
      last = i;
      break;
    }
  return {first, std::max(0, last - first)};
}

int32_t score_bezier(const m_bezier_i& cubic, c_stroke_point* const* points, int depth, int count) {
  return score_fixed(cubic, points, depth, count, true);
}

int32_t score_bezier_full(const m_bezier_i& cubic, c_stroke_point* const* points, int depth, int count) {
  return score_fixed(cubic, points, depth, count, false);
}

bool scoring_pruned() { return g_scoring_pruned; }

m_bezier* fit_bezier(c_stroke_point* const* points, int m, double threshold) {
  if (m <= 0) return nullptr;
  const c_stroke_point& f = *points[0];
  const c_stroke_point& l = *points[m - 1];
  if (m <= 2) return new_cubic({f.x, f.y}, {f.x, f.y}, {l.x, l.y}, {l.x, l.y}, f.pressure, l.pressure);
  const int scored = std::min(m, max_run_points);
  const fixed_points run(points, scored);
  const point_blocks blocks(run);
  score_scratch scratch(score_depth, scored);
  return run_search(points, m, run, blocks, 0, scratch, g_scoring_pruned).best(threshold);
}

Path* c_stroke::to_path() { return make_path(false); }

Path* c_stroke::to_path_plain() { return make_path(true); }

Path* c_stroke::make_path(bool plain) {
  g_scoring_pruned = true;
  const int n = points.size();
  std::vector<c_stroke_point*> all(size_t(n > 0 ? n : 0));
  for (int i = 0; i < n; ++i) all[size_t(i)] = points[i];
  dense_arrays dense(points);
  if (n >= 3) {
    if (plain) {
      for (int pass = 0; pass < smoothing_passes; ++pass) smooth_plain(points, position_weight, pressure_weight);
      dense = dense_arrays(points);
    } else {
      for (int pass = 0; pass < smoothing_passes; ++pass) smooth_arrays(dense, position_weight, pressure_weight);
      dense.store(points);
    }
    for (int i = 1; i <= n - 2; ++i) {
      points[i]->x256 = to_fixed(points[i]->x);
      points[i]->y256 = to_fixed(points[i]->y);
    }
    compute_stroke_tangents(all.data(), n);
  }

  const auto [first, fit_count] = prepare_fit_points(all.data(), n);
  if (fit_count > 0) segmenter(all.data() + first, fit_count, plain).fit(*this);
  if (segments.empty()) {
    OutputDebugString("...");
    return nullptr;
  }

  auto* path = new Path();
  auto* head = new c_path_item();
  head->anchor = segments[0]->p0;
  head->anchor_pressure = segments[0]->start_pressure;
  path->items.push_back(head);
  for (int i = 0; i < segments.size(); ++i) {
    const m_bezier& b = *segments[i];
    c_path_item* tail = path->items.back();
    tail->out_handle = b.p1;
    // The quarter points by halving twice.
    const c_path_point q0 = mid(b.p0, b.p1), q1 = mid(b.p1, b.p2), q2 = mid(b.p2, b.p3);
    const c_path_point r0 = mid(q0, q1), r1 = mid(q1, q2);
    const c_path_point half = mid(r0, r1);
    const c_path_point quarter = mid(mid(mid(b.p0, q0), mid(q0, r0)), mid(mid(q0, r0), mid(r0, half)));
    const c_path_point three_quarters = mid(mid(mid(half, r1), mid(r1, q2)), mid(mid(r1, q2), mid(q2, b.p3)));
    tail->pressure_samples[0] = pressure_near(dense, quarter);
    tail->pressure_samples[1] = pressure_near(dense, half);
    tail->pressure_samples[2] = pressure_near(dense, three_quarters);
    auto* item = new c_path_item();
    item->in_handle = b.p2;
    item->anchor = b.p3;
    item->anchor_pressure = b.end_pressure;
    path->items.push_back(item);
  }
  return path;
}

void vec_stroke_remove_anchor(Path* path, c_path_item* item) {
  if (!path || !item) return;
  const int index = path->items.index_of(item);
  if (index < 0) return;
  const int n = path->items.size();
  if (index >= 1 && index <= n - 2) {
    c_path_item* prev = path->items[index - 1];
    c_path_item* next = path->items[index + 1];
    std::vector<std::unique_ptr<c_stroke_point>> samples;
    auto sample = [&](const c_path_item* a, const c_path_item* b) {
      for (double t = 0; t < 1; t += 0.1) {
        const c_path_point p = bezier_point_at(a->anchor, a->out_handle, b->in_handle, b->anchor, t);
        auto d = std::make_unique<c_stroke_point>();
        d->x = p.x;
        d->y = p.y;
        d->x256 = to_fixed(p.x);
        d->y256 = to_fixed(p.y);
        d->pressure = 1.0;
        samples.push_back(std::move(d));
      }
    };
    sample(prev, item);
    sample(item, next);
    std::vector<c_stroke_point*> run;
    for (auto& d : samples) run.push_back(d.get());
    const int m = int(run.size());
    compute_stroke_tangents(run.data(), m);
    // The bridge leaves along the outer handles, so the neighbouring
    // segments keep their directions.
    const c_path_point t0 = unit(prev->out_handle.x - prev->anchor.x, prev->out_handle.y - prev->anchor.y);
    const c_path_point t1 = unit(next->anchor.x - next->in_handle.x, next->anchor.y - next->in_handle.y);
    run[0]->tangent_x = t0.x, run[0]->tangent_y = t0.y;
    run[size_t(m - 1)]->tangent_x = t1.x, run[size_t(m - 1)]->tangent_y = t1.y;
    std::unique_ptr<m_bezier> bridge(fit_bezier(run.data(), m, 0));
    if (bridge) {
      prev->out_handle = bridge->p1;
      next->in_handle = bridge->p2;
    }
  }
  path->items.remove(item);
  delete item;
}

Path* make_vec_stroke_path(const c_pen_points* stroke, double scale) {
  if (!stroke) return nullptr;
  c_stroke fitter;
  const int n = stroke->points.size();
  for (int i = 0; i + 1 < n; ++i) {
    const c_pen_point& p = *stroke->points[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.pressure)) continue;
    vec_fit_add_point(&fitter, p.x, p.y, p.pressure);
  }
  vec_fit_finish(&fitter);
  Path* path = fitter.to_path();
  vec_path_trim_ends(path, scale);
  return path;
}

}  // namespace paint::vec
