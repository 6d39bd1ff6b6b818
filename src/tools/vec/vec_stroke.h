// Fitting the pen points of a vector stroke into a path of cubic Bézier
// segments with pressure samples.
//
// The fit decides the paths stored in vector-layer files, so it is plain
// double arithmetic in a fixed order:
//   1. densification: 8 points per pen-point interval on a tangent-continuous
//      cubic through the pen points (vec_fit_add_point, vec_fit_finish);
//   2. segmentation: light smoothing, low-pressure ends dropped, runs of dense
//      points each covered by the cubic of a handle-length grid search that
//      best covers them (c_stroke::to_path);
//   3. assembly: the cubics become path items, pressures at every anchor and
//      at the quarter points of every segment.
// The coverage score works on integer coordinates in 1/256 pixel; every
// double-to-integer conversion truncates toward zero.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "base/ptrvector.h"
#include "picture/vector/path_point.h"

namespace paint {

class c_pen_points;

namespace vec {

class Path;
class c_path_item;

// One dense point.
class c_stroke_point {
public:
  int32_t x256 = 0, y256 = 0;  // x and y times 256, truncated
  double x = 0, y = 0;
  double pressure = 0;
  double tangent_x = 0, tangent_y = 0;  // unit tangent; zero until computed
};

// The integer copy of a cubic that the coverage score walks.
class m_bezier_i {
public:
  virtual ~m_bezier_i() = default;
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
  int32_t score = 0;
};

// One fitted cubic.
class m_bezier {
public:
  m_bezier(c_path_point p0, c_path_point p1, c_path_point p2, c_path_point p3);
  virtual ~m_bezier() = default;
  m_bezier(const m_bezier&) = delete;
  m_bezier& operator=(const m_bezier&) = delete;

  c_path_point p0, p1, p2, p3;
  double start_pressure = 0, end_pressure = 0;
  std::unique_ptr<m_bezier_i> data;  // owned
  int32_t score = 0;                 // 0 until scored
  int32_t step_l = 0, step_o = 0;    // the grid values of p1 and p2
};

// The fitter: made for one conversion, fed, finished, asked for the path.
class c_stroke {
public:
  c_stroke() = default;
  // Deletes the dense points and the cubics.
  virtual ~c_stroke();
  c_stroke(const c_stroke&) = delete;
  c_stroke& operator=(const c_stroke&) = delete;

  // Smooths the dense points, fits the runs and assembles a new path (the
  // caller's); null, with the debug line "...", when no cubic was fitted.
  Path* to_path();
  // The same path by the plain search that fits every run of the
  // segmentation in full: slow, kept as the reference to_path is checked
  // against.
  Path* to_path_plain();

  ptrvector<c_stroke_point> points;  // owned
  ptrvector<m_bezier> segments;      // owned
  int32_t window_count = 0;          // 0 … 3
  c_path_point window_a, window_b, window_c;
  double window_pressure = 0;
  const double position_weight = 0.0001;
  const double pressure_weight = 0.00001;

private:
  Path* make_path(bool plain);
};

// One scoring pass holds at most this many points of a run; a run grows no
// longer.
constexpr int max_run_points = 2001;

// Densification: a pen point enters the window; from the third on, the
// interval before the newest one is emitted as 8 dense points.
void vec_fit_add_point(c_stroke* fitter, double x, double y, double pressure);
// Emits the last interval through a reflected end point and appends that
// point with pressure 1.0; nothing with fewer than 3 points fed.
void vec_fit_finish(c_stroke* fitter);

// Unit tangents of the points: along the neighbours' unit directions inside,
// along the end chords at the ends; nothing with fewer than 3 points.
void compute_stroke_tangents(c_stroke_point* const* points, int count);

// The fit list of the dense points: from the first point of pressure above
// 100 (the first point when none is) up to, not including, the last such
// point (the last point when none is). Returns the first index and the
// count; the count is 0 with fewer than 3 points.
std::pair<int, int> prepare_fit_points(c_stroke_point* const* points, int count);

// The cubic that best covers a run of dense points (their tangents set) by
// the grid search over its two handle lengths; a candidate survives only when
// its score exceeds count × threshold. One or two points give the straight
// cubic, unscored; no points or no survivor give null. Runs longer than
// max_run_points are scored on their first max_run_points points.
m_bezier* fit_bezier(c_stroke_point* const* points, int count, double threshold);

// How many of the points (1/256 pixel) the integer cubic covers: points
// inside the box of its control points, counted at the leaves of `depth`
// halvings. score_bezier leaves out the second half when the first covers
// under a fifth of more than 20 points; score_bezier_full always adds it.
// count is at most max_run_points.
int32_t score_bezier(const m_bezier_i& cubic, c_stroke_point* const* points, int depth, int count);
int32_t score_bezier_full(const m_bezier_i& cubic, c_stroke_point* const* points, int depth, int count);
// Which of the two fit_bezier uses: the full one until the first
// c_stroke::to_path of the process, the pruned one from then on.
bool scoring_pruned();

// Takes an anchor out of the path. An interior one is first bridged: both
// segments around it, sampled at 0, 0.1, … into 22 points, are fitted with
// one cubic (its end tangents along the outer handles) whose handles become
// the neighbours' facing control points; without a fit they stay. End items
// go without a refit. Nothing when the item is not the path's.
void vec_stroke_remove_anchor(Path* path, c_path_item* item);

// The path of a stroke record's pen points (all but the last fed), trimmed
// for the view scale; null when none can be fitted (fewer than 4 points).
// The caller stores it in the record.
Path* make_vec_stroke_path(const c_pen_points* stroke, double scale);

}  // namespace vec
}  // namespace paint
