// A stored vector stroke: its path, the points flattened from it, and the
// brush and colour it is painted with. A layer's pen_strokes list owns its
// strokes; the stroke owns its path, brush and points but not the vector
// object it is drawn as.
//
// Paths come from files and scripts: flattening takes no non-finite
// coordinate and subdivides at most max_flatten_depth times, so any input
// ends in bounded time and memory.
#pragma once

#include <cstdint>

#include "base/ptrvector.h"

namespace paint {

class Layer;
class c_brush;
class c_vec_object;
namespace vec {
class Path;
}

// One recorded pen sample of a vector stroke, or a point flattened from its
// path.
class c_pen_point {
public:
  c_pen_point() = default;
  c_pen_point(double x, double y, double pressure, double time) : x(x), y(y), pressure(pressure), time(time) {}
  virtual ~c_pen_point() = default;

  double x = 0, y = 0;  // canvas pixels
  double pressure = 0;
  double time = 0;  // milliseconds: the message or packet time of the sample
  int32_t value = 0;  // 0 when made; the vector-layer file reader fills it
};

class c_pen_points {
public:
  // An empty stroke: no path, no brush, empty point lists, open bounds.
  c_pen_points();
  c_pen_points(const c_pen_points&) = delete;
  c_pen_points& operator=(const c_pen_points&) = delete;
  // Deletes every point of both lists, then the brush, then the path.
  virtual ~c_pen_points();

  // Rebuilds both point lists from the path: every segment of the cubic
  // Bézier curve between consecutive items is halved until its ends lie less
  // than 3 pixels apart on both axes, and each piece adds its start point;
  // the last item's position closes the lists. Nothing without a path; both
  // lists stay empty with fewer than two items or a non-finite coordinate.
  void points_from_path();
  // Smallest Euclidean distance from (x, y) to a point of the second list;
  // 10000000 when the list is empty or the point is not finite.
  double distance_to(double x, double y) const;
  // Takes the brush; the deleter (from the brush library, which knows the
  // class) deletes it when the stroke goes or the brush is replaced.
  void set_brush(c_brush* brush, void (*deleter)(c_brush*));
  // Widens the bounds over every point of the first list (an open box
  // becomes the points' box); nothing for an empty list.
  virtual void update_bounds();

  // Halvings of one curve before its pieces are taken as they are: 2^16
  // pieces of at most 3 pixels span any canvas.
  static constexpr int max_flatten_depth = 16;

  vec::Path* path = nullptr;  // owned; may be null
  double bounds[4] = {0, 0, -1, -1};  // left, top, right, bottom; open when right < left
  c_brush* brush = nullptr;   // owned through brush_deleter
  void (*brush_deleter)(c_brush*) = nullptr;
  uint16_t color[3] = {0, 0, 0};  // blue, green, red
  c_vec_object* object = nullptr;  // what the stroke is drawn as; not owned
  ptrvector<c_pen_point> points;   // owned
  ptrvector<c_pen_point> points2;  // owned; the distance queries read these
};

// The stroke of the layer's pen_strokes nearest to (x, y) by distance_to; a
// tie keeps the earlier stroke; null for an empty list or a null layer.
c_pen_points* find_nearest_pen_points(Layer* layer, double x, double y);
// Whether the layer's pen_strokes hold the stroke; false for a null layer.
bool layer_has_pen_points(Layer* layer, c_pen_points* stroke);
// Takes the stroke's rendered object off the layer and deletes it; the layer
// no longer points at it as its current object. Nothing without an object.
void drop_stroke_object(Layer* layer, c_pen_points* stroke);
// The smallest distance_to of the stroke from a point of the other stroke's
// first list: -1 when either is null, 100000000000 when that list is empty.
double min_distance_to_stroke(c_pen_points* stroke, c_pen_points* other);

}  // namespace paint
