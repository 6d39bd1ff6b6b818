// What the picture and the brush engine read of the views: rotation, mirror
// and the symmetry and mirror-drawing guides of the active view. The view
// subsystem implements c_view_values and adds it to the services; until views
// exist the "no view" values are answered.
// Filled in the program by c_canvas_view_values (canvas/canvas_view_values.h, on
// the views' c_pic_view_values), added by publish_app (app/paint_app.cpp).
#pragma once

#include "base/math/point.h"

namespace paint {

class PicView;

class c_view_values {
public:
  virtual ~c_view_values() = default;
  // The rotation angle in radians of the view's canvas view; 0 without one.
  virtual double angle(PicView* /*view*/) { return 0.0; }
  // The view's canvas is shown mirrored left to right.
  virtual bool mirror(PicView* /*view*/) { return false; }
  // The view's zoom: window pixels per canvas pixel; 1 without one.
  virtual double scale(PicView* /*view*/) { return 1.0; }
  // Guides of the active view in canvas coordinates; (0, 0) and 0 without one.
  virtual c_dpoint symmetry_center() { return c_dpoint(0, 0); }
  virtual c_dpoint mirror_axis_point() { return c_dpoint(0, 0); }
  virtual double mirror_axis_angle() { return 0.0; }
};

// The view's rotation in radians and its left-right mirroring, through the
// service above ("no view" values for null).
double view_get_angle(PicView* view);
bool view_get_mirror(PicView* view);

// The view's zoom factor (window pixels per canvas pixel).
double pic_view_get_scale(PicView* view);
// The active view (c_paint_env), which the brush types pass to the queries
// above; null without one.
PicView* get_brush_view();

void get_symmetry_center(c_dpoint& out);
void get_mirror_axis_point(c_dpoint& out);
double get_mirror_axis_angle();

}  // namespace paint
