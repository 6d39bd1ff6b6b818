// Geometry of vector-stroke paths: bounds, copies, trimming, points of a
// segment, the nearest parameter and point, splitting a segment, and the
// nearest approach of a path to other strokes. A segment runs from an item's
// anchor through its out-control and the next item's in-control to the next
// item's anchor.
#pragma once

#include <utility>

#include "base/ptrvector.h"
#include "picture/vector/path_point.h"

namespace paint {

class c_pen_points;

namespace vec {

// The point halfway between a and b.
inline c_path_point mid(c_path_point a, c_path_point b) { return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5}; }

class Path;
class c_path_item;

// While more than 3 items remain: the first item goes while its anchor lies
// under 5 window pixels (distance × scale) from the second's; then the same
// at the end. Nothing for a null path.
void vec_path_trim_ends(Path* path, double scale);
// A new path with every item copied field by field; null for null.
Path* vec_path_clone(const Path* path);

// Extremes over the anchors, the in-controls of all items but the first and
// the out-controls of all items but the last; 0 for an empty or null path.
double vec_path_min_x(const Path* path);
double vec_path_min_y(const Path* path);
double vec_path_max_x(const Path* path);
double vec_path_max_y(const Path* path);

// The cubic's point at t (de Casteljau), and at 1 − t.
c_path_point bezier_point_at(c_path_point p0, c_path_point p1, c_path_point p2, c_path_point p3, double t);
c_path_point bezier_point_at_reversed(c_path_point p0, c_path_point p1, c_path_point p2, c_path_point p3,
                                      double t);
// The t of the sampled points 0, 0.001, … (accumulated, so the last is just
// below 1) whose point lies strictly nearest to `point`; 0 when none wins.
double bezier_nearest_t(c_path_point p0, c_path_point p1, c_path_point p2, c_path_point p3,
                        c_path_point point);

// Splits the segment start → end at t into start → item → end without
// changing its shape; the pressures are split as at the middle whatever t.
void split_bezier_at(c_path_item* start, c_path_item* item, c_path_item* end, double t);

// The item starting the segment nearest to `point` and the nearest point on
// it (segments halved until their pieces' chords are under 1 on both axes,
// at most max_nearest_depth times; segments with a non-finite coordinate are
// skipped); (null, (0, 0)) when no segment comes within 1e12.
std::pair<c_path_item*, c_path_point> nearest_point_on_vec_path(const Path* path, c_path_point point);
constexpr int max_nearest_depth = 16;

// The point of the own segment start → end nearest to the parts of the other
// strokes' paths (the own path excluded) that pass within `tolerance` of
// `reference` on both axes and in distance; (0, 0) when none do.
c_path_point nearest_stroke_approach(const Path* own, const c_path_item* start, const c_path_item* end,
                                     c_path_point reference, double tolerance,
                                     const ptrvector<c_pen_points>& strokes);

}  // namespace vec
}  // namespace paint
