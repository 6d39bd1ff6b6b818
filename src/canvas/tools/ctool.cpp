/*
 * Passes the pointer events of a gesture on to the matching routine of the tool set, which keeps
 * the gesture's state. Each method uses owner without a check, so c_ctools::set_current_tool must
 * have bound the object before an event reaches it. Finishing a polygon or curve goes to the
 * shared curve command instead, and the rectangle and ellipse releases change the tool set's
 * current tool before they forward.
 */
#include "canvas/tools/ctool.h"

#include "canvas/tools/ctools.h"

namespace paint {

void c_freehand_tool::press(int x, int y, int extra) { owner->brush_press(x, y, extra); }
void c_freehand_tool::drag(int x, int y, int extra) { owner->brush_drag(x, y, extra); }
void c_freehand_tool::release(int x, int y, int extra) { owner->brush_release(x, y, extra); }

// The freehand vector routines take only a position, so extra is dropped here.
void c_vec_freehand_tool::press(int x, int y, int) { owner->vec_freehand_press(x, y); }
void c_vec_freehand_tool::drag(int x, int y, int) { owner->vec_freehand_drag(x, y); }
void c_vec_freehand_tool::release(int x, int y, int) { owner->vec_freehand_release(x, y); }

void c_vec_trace_tool::press(int x, int y, int extra) { owner->trace_press(x, y, extra); }
void c_vec_trace_tool::drag(int x, int y, int extra) { owner->trace_drag(x, y, extra); }
// Stops the dragging only; the traced outline stays pending until the curve command commits it.
void c_vec_trace_tool::release(int, int, int) { owner->trace_drag_active = false; }

void c_vec_brush_move::press(int x, int y, int extra) { owner->vec_move_press(x, y, extra); }
void c_vec_brush_move::drag(int x, int y, int extra) { owner->vec_move_drag(x, y, extra); }
void c_vec_brush_move::release(int x, int y, int extra) { owner->vec_move_release(x, y, extra); }

void c_poly_tool::press(int x, int y, int extra) { owner->poly_press(x, y, extra); }
void c_poly_tool::drag(int x, int y, int extra) { owner->poly_drag(x, y, extra); }
void c_poly_tool::release(int x, int y, int extra) { owner->poly_release(x, y, extra); }
// Calls commit directly rather than execute, so the shape is finished whatever command id is
// current.
void c_poly_tool::finish() { owner->curve_command.commit(); }

void c_curve_tool::press(int x, int y, int extra) { owner->curve_press(x, y, extra); }
void c_curve_tool::drag(int x, int y, int extra) { owner->curve_drag(x, y, extra); }
void c_curve_tool::release(int x, int y, int extra) { owner->curve_release(x, y, extra); }
void c_curve_tool::finish() { owner->curve_command.commit(); }

void c_vec_curve_tool::press(int x, int y, int extra) { owner->vec_curve_press(x, y, extra); }

void c_rect_tool::press(int x, int y, int extra) { owner->rect_press(x, y, extra); }
void c_rect_tool::drag(int x, int y, int extra) { owner->rect_drag(x, y, extra); }
void c_rect_tool::release(int x, int y, int extra) {
  c_ctools* tools = owner;
  // Cleared before the routine runs: clearing it afterwards would wipe out a tool that the routine
  // had made current for a new gesture.
  tools->current_tool = nullptr;
  tools->rect_release(x, y, extra);
}

void c_circle_tool::press(int x, int y, int extra) { owner->ellipse_press(x, y, extra); }
void c_circle_tool::drag(int x, int y, int extra) { owner->ellipse_drag(x, y, extra); }
void c_circle_tool::release(int x, int y, int extra) {
  c_ctools* tools = owner;
  // Same order as in the rectangle's release, for the same reason.
  tools->current_tool = nullptr;
  tools->ellipse_release(x, y, extra);
}

// The shape grows over several presses, with hover events between them, so no release ends it
// here.
void c_rect2_tool::press(int x, int y, int extra) { owner->quad_press(x, y, extra); }
void c_rect2_tool::hover(int x, int y, int extra) { owner->quad_hover(x, y, extra); }

}  // namespace paint
