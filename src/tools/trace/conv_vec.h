// The curve tracer of the vector freehand tool: collects the positions of a
// stroke and cuts the polyline into a chain of cubic Bezier curves.
//
// Positions are integers in 1/256 pixel. The cutting is greedy from the start:
// one cubic is fitted to all remaining points; while it fails the coverage test
// the range is halved; an accepted cubic ends on a traced point, which also
// starts the next one. A cubic is judged by how many traced points lie near
// it: the curve is halved recursively (de Casteljau) into a small tree, each
// piece keeping only the points inside its control-point box, and the points
// left in the leaves are counted.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/ptrvector.h"

namespace paint {

class c_cv_point {
public:
  virtual ~c_cv_point() = default;

  int32_t x = 0;  // 1/256 pixel
  int32_t y = 0;
  double tangent_x = 0;  // unit tangent, set by convert
  double tangent_y = 0;
  double pressure = 0;  // kept for the caller; tracing does not use it
};

class c_cv_bezier {
public:
  virtual ~c_cv_bezier() = default;

  // Halves the curve up to depth - 1 times, stopping as soon as fewer than
  // half of its points stay near it.
  static void refine(c_cv_bezier& cubic, int depth);
  // Makes the two halves once (nothing when depth is 0 or the curve spans at
  // most 2 units each way) and refines them to depth - 1.
  static void split(c_cv_bezier& cubic, int depth);
  // Recounts the coverage: the size of the point set for a leaf, the sum of the
  // halves' recounts otherwise.
  static int32_t coverage_of(c_cv_bezier& cubic);

  // Whether a point lies in the box of the four control points, bounds
  // included.
  bool in_box(const c_cv_point& p) const;

  int32_t x0 = 0, y0 = 0;  // start anchor
  int32_t x1 = 0, y1 = 0;  // first handle
  int32_t x2 = 0, y2 = 0;  // second handle
  int32_t x3 = 0, y3 = 0;  // end anchor
  ptrvector<c_cv_point> points;  // not owned
  std::unique_ptr<c_cv_bezier> first_half;
  std::unique_ptr<c_cv_bezier> second_half;
  int32_t coverage = 0;
  int32_t a = 0;  // start handle, percent of the chord
  int32_t b = 0;  // end handle, percent of the chord
};

class c_conv_vec {
public:
  // Appends a point at (x * 256, y * 256) truncated toward zero (saturating
  // outside the 32-bit range). A point equal to the last one, or with a
  // non-finite coordinate, is dropped.
  void add_point(double x, double y, double pressure);
  // Cuts the points into cubics (at least 2 points needed). The last one or two
  // points of a line may stay outside every cubic.
  void convert();
  // Deletes the points and the cubics.
  void clear();

  const std::vector<std::unique_ptr<c_cv_point>>& points() const { return points_; }
  const std::vector<std::unique_ptr<c_cv_bezier>>& cubics() const { return cubics_; }

  // The range the next cubic must cover (end exclusive).
  int32_t range_start = 0;
  int32_t range_end = 0;

private:
  void compute_tangents();
  // The best cubic over [s, e), or null with fewer than 3 points.
  std::unique_ptr<c_cv_bezier> fit_range(int s, int e);
  // Builds the candidate with handle percentages a and b and keeps it in best
  // when it covers strictly more points.
  void try_candidate(std::unique_ptr<c_cv_bezier>& best, int s, int e, int a, int b);

  std::vector<std::unique_ptr<c_cv_point>> points_;
  std::vector<std::unique_ptr<c_cv_bezier>> cubics_;
};

}  // namespace paint
