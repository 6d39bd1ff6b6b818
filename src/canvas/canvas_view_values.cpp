/*
 * Looks the guides up through the canvas host on every call and keeps no view pointer, so the
 * answers follow a change of the active canvas.
 */
#include "canvas/canvas_view_values.h"

#include "canvas/canvas_host.h"
#include "canvas/canvas_view.h"

namespace paint {

namespace {

// Null covers both a missing host and a host without an active view, so callers need one test.
CanvasView* active_canvas() {
  c_canvas_host* host = get_canvas_host();
  return host ? host->active_canvas_view() : nullptr;
}

}  // namespace

c_dpoint c_canvas_view_values::symmetry_center() {
  CanvasView* view = active_canvas();
  return view ? view->symmetry_center : c_dpoint(0, 0);
}

c_dpoint c_canvas_view_values::mirror_axis_point() {
  CanvasView* view = active_canvas();
  return view ? view->mirror_mode.axis_point : c_dpoint(0, 0);
}

double c_canvas_view_values::mirror_axis_angle() {
  CanvasView* view = active_canvas();
  return view ? view->mirror_mode.axis_angle : 0.0;
}

}  // namespace paint
