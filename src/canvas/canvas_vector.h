// Editing the strokes of a vector layer from the canvas view: anchor
// insertion, and stroke continuation (joining a new stroke to the one drawn
// before it). The view's own vector entries (keys, hover, overlays, pointer
// input) are CanvasView members.
#pragma once

#include "picture/vector/path_point.h"

namespace paint {

class CanvasView;
class c_pen_points;
namespace vec {
class Path;
class c_path_item;
}

// Inserts an anchor into the path of the current layer's stroke nearest to
// the canvas point, on its segment nearest to the point, without changing the
// curve's shape; the view's tiles are invalidated. Nothing when that stroke
// has no path. No undo record and no new rendering.
void insert_vec_path_point(CanvasView* view, c_path_point point);

// Stores the anchor pressure and ramps the pressure samples of the segments
// on either side from the neighbours' anchor pressures to it.
void set_anchor_pressure(vec::Path* path, vec::c_path_item* item, double pressure);
// Search the view's selected strokes in order for the first anchor, or the
// first control point (an item's in-control before its out-control; the
// first item has none in, the last none out), whose window position lies in
// the box (left, top, right, bottom, bounds included), and fill the view's
// pick record; an empty record and false when nothing lies there.
bool pick_stroke_anchor(CanvasView* view, const double box[4]);
bool pick_stroke_handle(CanvasView* view, const double box[4]);

// Whether the layer's newest stroke continues the continuation target (or
// the stroke before it when there is none). Every refusal by a numbered rule
// writes "@" and the rule number to the debug log:
//   1 both ends lie within 16 window pixels of the target's ends (a retrace);
//   2 it starts more than 70 pixels from the target's end and turns more than
//     16 degrees from it; 3 the same start, turning less, but never within 6
//     pixels of it; 4 a start within 70 (and beyond 40) pixels turning more
//     than 50 degrees; 5 a start within 40 pixels turning more than 90.
bool should_join_strokes(CanvasView* view);
// Joins the target (or the stroke before the newest) and the newest stroke
// into one new stroke under command cmd::tool_shape_line: the pressure ramps
// at the seam flattened, overlapping points merged, the seam smoothed,
// painted, fitted and rendered from its path; the two pieces are deleted with undo and leave
// the selection. Nothing with fewer than two strokes on the current layer.
void join_vec_strokes(CanvasView* view);

}  // namespace paint
