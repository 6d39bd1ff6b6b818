// The working list of a stroke join: the pen points of two strokes, the
// pressure ramps at their seam flattened, the second stroke's points that
// fall on the first one's merged into them instead of added twice, and the
// seam smoothed.
#pragma once

#include "base/ptrvector.h"

namespace paint {

class c_pen_points;

class c_points {
public:
  class c_point {
  public:
    c_point(double x, double y, double pressure, double value, c_pen_points* stroke)
        : x(x), y(y), pressure(pressure), value(value), stroke(stroke) {}
    virtual ~c_point() = default;
    double x, y, pressure, value;  // value: the pen point's fourth value
    c_pen_points* stroke;          // the stroke it came from; not owned
  };

  c_points() = default;
  // Deletes every point.
  virtual ~c_points();
  c_points(const c_points&) = delete;
  c_points& operator=(const c_points&) = delete;

  // The index of the segment (its first point) the point lies along more
  // closely than it lies to the list's last point: a segment counts when the
  // point is nearer to one of its ends than the ends are to each other, or
  // else when both ends are nearer than the last point; the smallest sum of
  // the distances to both ends wins. −1 when none counts or the list is empty.
  int merge_segment_index(double x, double y) const;
  // Takes the point: merged into the list's point at merge_segment_index
  // (0.2 of it kept, its pressure pulled toward 0.8 × max_pressure), or
  // appended, or dropped when the list holds one point less than 2 window
  // pixels (distance × scale) away.
  void add_or_merge(c_point* point, double max_pressure, double scale);
  // 30 passes over the triples, forward then backward; inside one stroke the
  // weights fade (position to 0.03), across the seam they are strong again.
  void smooth();

  ptrvector<c_point> points;  // owned
};

double pen_point_distance(double x0, double y0, double x1, double y1);

// Adds the stroke's pen points to the list through add_or_merge, with the
// stroke's highest pressure. flatten_start: every point before the first one
// whose successor is not higher takes its pressure (the ramp up); nothing when
// the pressure rises to the very end. flatten_end: every point from the last
// one whose predecessor is not higher takes its pressure (the ramp down).
void copy_pen_points_flattening_ramps(c_points& list, const c_pen_points* stroke, bool flatten_start,
                                      bool flatten_end, double scale);

}  // namespace paint
