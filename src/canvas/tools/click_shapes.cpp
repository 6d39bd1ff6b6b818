// Shapes built click by click in the picture's work sub path and finished by
// the curve command: the polyline, the Bézier (each click an anchor whose
// handles the following drag pulls out symmetrically), the quadrilateral
// (closed and finished at the fourth corner) and the shape tool's polygon
// (corners inserted with Shift, moved with Alt). Ctrl+click finishes any.
#include "base/ids/cmd_ids.h"
#include "base/settings/param_registry.h"
#include "picture/pic.h"
#include "picture/vector/pic_path.h"
#include "canvas/tools/ctool_terms.h"
#include "canvas/tools/ctools.h"
#include "tools/key_state.h"
#include "canvas/canvas_view.h"

namespace paint {

using namespace ctool_terms;

namespace {

constexpr int polygon_command = cmd::tool_shape_curve;

}  // namespace

// The press every click-built tool starts with: Ctrl finishes the shape and
// ends the press; otherwise the shape's family id is set (a pending shape of
// the family survives it) and the work sub path exists afterwards.
static SubPath* begin_click(c_ctools* tools, int command) {
  Pic* p = as_pic(tools->picture);
  if (!p) return nullptr;
  if (key_state.ctrl) {
    tools->curve_command.commit();
    return nullptr;
  }
  p->set_command(command, &tools->curve_command);
  if (!p->work_sub_path) p->new_sub_path_b();
  return p->work_sub_path;
}

// --- polyline -------------------------------------------------------------------

void c_ctools::polyline_press(int x, int y, int) {
  SubPath* s = begin_click(this, cmd::tool_shape_polyline);
  if (!s) return;
  snap_to_koma_guides(x, y);
  const c_path_point q = at(view->view_to_canvas(x, y));
  s->add_item(q, q, q, clicked_weight(), 2.0);
  notify_last_segment(s, 2, true);
  show_work_sub_path();
}

void c_ctools::polyline_drag(int, int, int) {}
void c_ctools::polyline_release(int, int, int) {}
void c_ctools::polyline_hover(int, int, int) {}

void c_ctools::polyline_key(int key) {
  if (key == 13) curve_command.commit();
}

// --- Bézier ---------------------------------------------------------------------

void c_ctools::shape_mode7_press(int x, int y, int) {
  SubPath* s = begin_click(this, cmd::tool_shape_bezier);
  if (!s) return;
  const c_path_point q = at(view->view_to_canvas(x, y));
  s->add_item(q, q, q, 1.0, 2.0);
  notify_last_segment(s, 2, true);
}

void c_ctools::pull_last_handles(SubPath* s, int x, int y) {
  if (!s || s->items.empty()) return;
  const c_dpoint p = view->view_to_canvas(x, y);
  notify_last_segment(s, -2, false);
  c_path_item* last = s->items[s->items.size() - 1];
  last->out_handle = at(p);
  last->in_handle = c_path_point{2 * last->anchor.x - p.x, 2 * last->anchor.y - p.y};
  notify_last_segment(s, 2, true);
}

void c_ctools::shape_mode7_drag(int x, int y, int) { pull_last_handles(picture->work_sub_path, x, y); }

void c_ctools::shape_mode7_release(int, int, int) {}

// The polygon's key handler (the view routes the shape tool's polygon modes
// here): Enter finishes the shape.
void c_ctools::shape_mode7_key(int key) {
  if (key == 13) curve_command.commit();
}

// --- quadrilateral --------------------------------------------------------------

void c_ctools::quad_press(int x, int y, int) {
  // A closed polyline of four corners: it runs under the polyline's id.
  SubPath* s = begin_click(this, cmd::tool_shape_polyline);
  if (!s) return;
  const c_path_point q = at(view->view_to_canvas(x, y));
  s->add_item(q, q, q, clicked_weight(), 2.0);
  notify_last_segment(s, 2, true);
  show_work_sub_path();
  if (s->items.size() == 4) {
    const c_path_point first = s->items[0]->anchor;
    s->add_item(first, first, first, clicked_weight(), 2.0);
    notify_last_segment(s, 2, true);
    curve_command.commit();
  }
}

void c_ctools::quad_hover(int x, int y, int) {
  if (!view->overlay_path || view->overlay_path->sub_paths.empty() || !picture->work_sub_path) return;
  view->clear_overlay_path();
  SubPath* copy = picture->work_sub_path->clone();
  const c_path_point q = at(view->view_to_canvas(x, y));
  copy->add_item(q, q, q, clicked_weight(), 2.0);
  view->add_overlay_sub_path(copy);
  view->present_all();
}

// --- polygon --------------------------------------------------------------------

void c_ctools::poly_press(int x, int y, int) {
  SubPath* s = begin_click(this, polygon_command);
  if (!s) return;
  Pic* p = as_pic(picture);
  const c_dpoint at_p = view->view_to_canvas(x, y);
  const c_path_point q = at(at_p);
  const int n = s->items.size();
  if (n >= 2 && key_state.shift) {
    const int l = SubPath::nearest_segment(s, at_p.x, at_p.y);
    if (l < 0) return;
    report_segment(p, s, l, -2, 0);
    s->insert_item(l + 1, q, q, q, 1.0);
    picked_anchor = l + 1;
    report_segment(p, s, l, 2, 0);
    report_segment(p, s, l + 1, 2, 1);
  } else if (n >= 2 && key_state.alt) {
    const int l = SubPath::nearest_anchor(s, at_p.x, at_p.y);
    if (l < 0) return;
    picked_anchor = l;
    report_segment(p, s, l - 1, -2, 0);
    report_segment(p, s, l, -2, 0);
    c_path_item* item = s->items[l];
    item->anchor = item->in_handle = item->out_handle = q;
    report_segment(p, s, l - 1, 2, 0);
    report_segment(p, s, l, 2, 1);
  } else {
    s->add_item(q, q, q, 1.0, 2.0);
    notify_last_segment(s, 2, true);
  }
  show_work_sub_path();
}

void c_ctools::poly_drag(int x, int y, int) {
  SubPath* s = picture->work_sub_path;
  if (!s || picked_anchor < 0 || picked_anchor >= s->items.size()) return;
  Pic* p = as_pic(picture);
  const int c = picked_anchor;
  report_segment(p, s, c - 1, -2, 0);
  report_segment(p, s, c, -2, 0);
  c_path_item* item = s->items[c];
  item->anchor = item->in_handle = item->out_handle = at(view->view_to_canvas(x, y));
  report_segment(p, s, c - 1, 2, 0);
  report_segment(p, s, c, 2, 1);
}

void c_ctools::poly_release(int, int, int) { picked_anchor = -1; }

}  // namespace paint
