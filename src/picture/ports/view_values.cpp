/*
 * Answers view queries through a c_view_values looked up on each call, falling back to the base
 * class's defaults. The active view comes from c_paint_env instead, so either service may be
 * present without the other.
 */
#include "picture/ports/view_values.h"

#include "base/services.h"
#include "picture/ports/paint_env.h"

namespace paint {

namespace {

// The views' answers, or the "no view" ones of the base class.
c_view_values& view_values() {
  // Static, so the returned reference outlives the call.
  static c_view_values no_views;
  c_services* services = get_services();
  c_view_values* values = services ? services->find<c_view_values>() : nullptr;
  return values ? *values : no_views;
}

}  // namespace

double view_get_angle(PicView* view) { return view_values().angle(view); }
bool view_get_mirror(PicView* view) { return view_values().mirror(view); }
double pic_view_get_scale(PicView* view) { return view_values().scale(view); }
// Unchecked cast: active_pic_view() must supply a PicView pointer.
PicView* get_brush_view() { return static_cast<PicView*>(get_active_pic_view_ptr()); }
void get_symmetry_center(c_dpoint& out) { out = view_values().symmetry_center(); }
void get_mirror_axis_point(c_dpoint& out) { out = view_values().mirror_axis_point(); }
double get_mirror_axis_angle() { return view_values().mirror_axis_angle(); }

}  // namespace paint
