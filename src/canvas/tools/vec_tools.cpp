// Tools that work on paths and on the vector content of layers: the path
// tool, stroke tracing (an outline of clicked points and stretches of vector
// strokes, with a history that Esc walks back), anchor insertion into the
// outline of a vector object, moving a vector stroke with the pen, and
// deleting the stroke under the pointer.
#include <algorithm>
#include <cmath>
#include <memory>

#include "base/ids/cmd_ids.h"
#include "brush/ports/color_mgr.h"
#include "picture/ports/cbrush_engine.h"
#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/vector/pen_points.h"
#include "picture/pic.h"
#include "picture/vector/pic_path.h"
#include "picture/vec_object.h"
#include "platform/core/clock.h"
#include "platform/gui/vcl/controls.h"
#include "canvas/tools/ctool_terms.h"
#include "canvas/tools/ctools.h"
#include "tools/key_state.h"
#include "tools/pen/tablet.h"
#include "canvas/canvas_view.h"
#include "view/fill_path_data.h"

namespace paint {

using namespace ctool_terms;

namespace {

constexpr int trace_command = cmd::tool_shape_curve;
// Two trace presses this close together finish the outline.
constexpr uint32_t trace_double_press_ms = 350;

// A corner of a traced outline.
void append_corner(SubPath* s, c_dpoint p) { s->add_item(at(p), at(p), at(p), 1.0, 2.0)->mark = false; }

int index_in(const c_pen_points* stroke, const c_pen_point* point) {
  if (!stroke || !point) return -1;
  for (int i = 0; i < stroke->points.size(); ++i)
    if (stroke->points[i] == point) return i;
  return -1;
}

void copy_points(ptrvector<c_pen_point>& to, const ptrvector<c_pen_point>& from) {
  for (int i = 0; i < from.size(); ++i) {
    const c_pen_point* q = from[i];
    to.push_back(new c_pen_point(q->x, q->y, q->pressure, q->time));
  }
}

uint32_t colour_word() {
  const Rgb c = get_select_color();
  return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16;
}

}  // namespace

c_pen_point* nearest_point_in_list(c_pen_points* stroke, double x, double y) {
  if (!stroke) return nullptr;
  c_pen_point* best = nullptr;
  double best_d = 0;
  for (int i = 0; i < stroke->points.size(); ++i) {
    c_pen_point* q = stroke->points[i];
    const double d = (q->x - x) * (q->x - x) + (q->y - y) * (q->y - y);
    if (!best || d < best_d) best = q, best_d = d;
  }
  return best;
}

// --- the path tool --------------------------------------------------------------

void c_ctools::path_press(int x, int y, int) {
  Pic* p = as_pic(picture);
  if (!p) return;
  if (!p->current_sub_path) p->new_temp_path();
  const c_path_point q = at(view->view_to_canvas(x, y));
  p->current_sub_path->add_item(q, q, q, 1.0, 2.0);
  notify_last_segment(p->current_sub_path, 2, true);
}

void c_ctools::path_drag(int x, int y, int) {
  if (Pic* p = as_pic(picture)) pull_last_handles(p->current_sub_path, x, y);
}

void c_ctools::path_release(int, int, int) {}

void c_ctools::path_key(int key) {
  // Ctrl starts a new sub path of the same path at the next press.
  if (key == 17)
    if (Pic* p = as_pic(picture)) p->current_sub_path = nullptr;
}

// --- stroke tracing -----------------------------------------------------------------

void c_ctools::trace_along_stroke(SubPath* s, c_pen_points* stroke, c_pen_point* from, c_pen_point* to) {
  const int a = index_in(stroke, from), b = index_in(stroke, to);
  if (!s || a < 0 || b < 0) return;
  const int step = a <= b ? 1 : -1;
  for (int i = a;; i += step) {
    append_corner(s, c_dpoint(stroke->points[i]->x, stroke->points[i]->y));
    notify_last_segment(s, 2, true);
    if (i == b) break;
  }
  trace.last_stroke = stroke;
  trace.first_index = a;
  trace.last_index = b;
  view->invalidate_all_tiles();
}

// A history entry of the state and the outline as they are now.
static void push_trace_history(c_ctools* tools) {
  if (!tools->picture->work_sub_path) return;
  auto entry = std::make_unique<c_ctools::vec_trace_data>();
  entry->copy_state(tools->trace);
  entry->saved.reset(tools->picture->work_sub_path->clone());
  tools->traces.push_back(std::move(entry));
}

void c_ctools::trace_press(int x, int y, int) {
  Pic* p = as_pic(picture);
  if (!p) return;
  const c_dpoint at_p = view->view_to_canvas(x, y);
  const uint32_t now = timeGetTime();
  if ((trace_press_timed && now - trace_press_time <= trace_double_press_ms) || key_state.ctrl) {
    curve_command.commit();
    trace.last_press = at_p;
    return;
  }
  trace_press_time = now;
  trace_press_timed = true;
  push_trace_history(this);
  p->set_command(trace_command, &curve_command);
  if (!p->work_sub_path) p->new_sub_path_b();
  SubPath* s = p->work_sub_path;
  if (key_state.shift) {
    if (c_pen_points* hovered = view->hovered_stroke()) {
      c_pen_point* q = nearest_point_in_list(hovered, at_p.x, at_p.y);
      if (!trace.stroke) {
        trace.stroke = hovered;
        trace.point = q;
      }
      // A stroke other than the one followed adds nothing: the trace only
      // switches to it.
      trace_along_stroke(s, trace.stroke, trace.point, q);
      trace.stroke = hovered;
      trace.point = q;
    }
  } else {
    append_corner(s, at_p);
    notify_last_segment(s, 2, true);
    view->invalidate_all_tiles();
  }
  trace_drag_active = true;
  trace.last_press = at_p;
}

void c_ctools::trace_drag(int x, int y, int) {
  Pic* p = as_pic(picture);
  if (!p || !trace_drag_active) return;
  push_trace_history(this);
  if (!p->work_sub_path) p->new_sub_path_b();
  SubPath* s = p->work_sub_path;
  const c_dpoint at_p = view->view_to_canvas(x, y);
  if (key_state.shift) {
    if (!trace.stroke) return;
    c_pen_point* q = nearest_point_in_list(trace.stroke, at_p.x, at_p.y);
    trace_along_stroke(s, trace.stroke, trace.point, q);
    trace.point = q;
  } else {
    append_corner(s, at_p);
    notify_last_segment(s, 2, true);
    view->invalidate_all_tiles();
  }
}

void c_ctools::shape_mode9_key(int key) {
  if (key == 16) {
    view->invalidate_all_tiles();
  } else if (key == 13) {
    if (!trace_drag_active) curve_command.commit();
  } else if (key == 27 || key == 46) {
    if (!traces.empty()) {
      std::unique_ptr<vec_trace_data> entry = std::move(traces.back());
      traces.pop_back();
      trace.copy_state(*entry);
      if (Pic* p = as_pic(picture)) p->set_sub_path_b(entry->saved.release());
    }
    view->invalidate_all_tiles();
  }
}

// --- vector objects -------------------------------------------------------------

// Inserts an anchor at p into the object's outline and fills the object anew
// from it at the given alpha (of 256); nothing for an object without one.
static void insert_outline_anchor(c_ctools* tools, Layer* layer, c_vec_object* object, c_dpoint p, int alpha) {
  if (!object || !object->outline) return;
  std::unique_ptr<SubPath> outline(object->outline->clone());
  const int l = SubPath::nearest_segment(outline.get(), p.x, p.y);
  if (l < 0) return;
  outline->insert_item(l + 1, at(p), at(p), at(p), 1.0)->smooth = true;
  for (int k = l - 1; k <= l + 2; ++k) smooth_segment_quiet(outline.get(), k, p);
  auto refilled = std::make_unique<c_vec_object>(tools->picture);
  c_fill_path_data fill(tools->view);
  fill.add_path(outline.get());
  fill.render_to_tiles(refilled->tiles, colour_word(), alpha, true);
  refilled->outline = outline.release();
  // The edited object stays in its place in the list with the new contents;
  // the other one leaves with the old.
  layer->swap_vec_object_contents(refilled.get(), object);
  if (Pic* pic = as_pic(tools->picture)) pic->invalidate_all();
}

void c_ctools::vector_object_press(int x, int y, int) {
  Pic* p = as_pic(picture);
  Layer* layer = p ? p->get_current_layer() : nullptr;
  LayerImage* image = layer ? layer->image : nullptr;
  if (!image) return;
  const c_dpoint at_p = view->view_to_canvas(x, y);
  if (!image->current_object) {
    image->select_object_at(int(std::trunc(at_p.x)), int(std::trunc(at_p.y)));
    return;
  }
  insert_outline_anchor(this, layer, image->current_object, at_p, 128);
}

void c_ctools::insert_vec_object_anchor(int x, int y) {
  Pic* p = as_pic(picture);
  Layer* layer = p ? p->get_current_layer() : nullptr;
  if (!layer || !layer->image) return;
  insert_outline_anchor(this, layer, layer->image->current_object, view->view_to_canvas(x, y), 256);
}

void c_ctools::vec_curve_press(int x, int y, int extra) {
  if (!picture->work_sub_path) {
    if (key_state.ctrl) return;
    if (key_state.shift) {
      insert_vec_object_anchor(x, y);
      return;
    }
  }
  curve_press(x, y, extra);
}

// --- moving a vector stroke -----------------------------------------------------------

void c_ctools::vec_move_press(int x, int y, int) {
  Pic* p = as_pic(picture);
  Layer* layer = p ? p->get_current_layer() : nullptr;
  if (!layer) return;
  const c_dpoint at_p = view->view_to_canvas(x, y);
  // A stroke picked before may have left the layer since (undo, delete).
  if (move_stroke && !layer_has_pen_points(layer, move_stroke)) move_stroke = nullptr;
  if (!move_stroke) move_stroke = find_nearest_pen_points(layer, at_p.x, at_p.y);
  if (!move_stroke) return;
  move_point = std::max(0, index_in(move_stroke, nearest_point_in_list(move_stroke, at_p.x, at_p.y)));
  move_copy = std::make_unique<c_pen_points>();
  copy_points(move_copy->points, move_stroke->points);
  copy_points(move_copy->points2, move_stroke->points);
}

void c_ctools::vec_move_drain_packets() {
  c_tablet* tablet = view->get_tablet();
  if (!tablet) return;
  POINT origin{0, 0};
  if (view->window()) origin = view->window()->ClientOrigin();
  while (tablet->next_packet()) {
    const int pressure = int(std::trunc(tablet->pressure));
    if (pressure <= 0 || !move_copy || !move_stroke) continue;
    const c_dpoint c = view->view_to_canvas(tablet->x - origin.x, tablet->y - origin.y);
    pull_stroke_points(move_copy.get(), move_stroke, c.x, c.y, pressure);
  }
}

void c_ctools::vec_move_drag(int x, int y, int) {
  c_tablet* tablet = view->get_tablet();
  if (!tablet) return;
  tablet->poll(x, y);
  // The mouse moves nothing: the pull needs the pen's pressure.
  if (view->pen_in_proximity) vec_move_drain_packets();
}

void c_ctools::vec_move_release(int, int, int) {
  if (view->pen_in_proximity) vec_move_drain_packets();
  Pic* p = as_pic(picture);
  Layer* layer = p ? p->get_current_layer() : nullptr;
  if (!layer || !move_stroke || !move_copy || !layer_has_pen_points(layer, move_stroke)) return;
  // The undo record owns the copy once the transform succeeded.
  p->transform_vec_brush(get_cbrush_engine(), layer, view, move_stroke, move_copy.get());
  move_copy.release();
}

void c_ctools::shift_key_up(int key) {
  if (key != 16) return;
  move_stroke = nullptr;
  move_copy.reset();
}

void c_ctools::pull_stroke_points(c_pen_points* copy, c_pen_points* stroke, double px, double py,
                                  double pressure) {
  if (!copy || !stroke) return;
  const int n = std::min({stroke->points.size(), copy->points.size(), copy->points2.size()});
  if (n == 0) return;
  int e = index_in(stroke, nearest_point_in_list(stroke, px, py));
  if (vec_brush_move && vec_brush_move->mode == 1) e = move_point;
  e = std::clamp(e, 0, n - 1);
  const double f = std::max(200.0, pressure + 1), h = 500 / f + 1.5;
  const double g = 100 / std::max(20.0, pressure) + 1;
  auto pull = [&](int i, double divisor) {
    for (ptrvector<c_pen_point>* list : {&copy->points, &copy->points2}) {
      c_pen_point* q = (*list)[i];
      q->x += (px - q->x) / divisor;
      q->y += (py - q->y) / divisor;
    }
  };
  double o = h;
  for (int i = e; i < n; ++i) {
    pull(i, o);
    if (o < 1e8) o *= g;
  }
  double t = g * h;
  for (int i = e - 1; i >= 0; --i) {
    pull(i, t);
    if (t < 1e8) t *= g;
  }
  // Relaxation: points near the grabbed one are smoothed the most.
  for (int pass = 0; pass < 50; ++pass)
    for (int k = 1; k + 1 < n; ++k) {
      const double u = std::abs(e - k) * 200.0, v = std::max(1.0, 2.0 * n - u);
      for (ptrvector<c_pen_point>* list : {&copy->points, &copy->points2}) {
        c_pen_point* a = (*list)[k - 1];
        c_pen_point* b = (*list)[k];
        c_pen_point* c = (*list)[k + 1];
        b->x = (v * a->x + u * b->x + v * c->x) / (u + 2 * v);
        b->y = (v * a->y + u * b->y + v * c->y) / (u + 2 * v);
      }
    }
}

// --- deleting a vector stroke ------------------------------------------------------

void c_ctools::stroke_delete_press(int x, int y, int) {
  Pic* p = as_pic(picture);
  Layer* layer = p ? p->get_current_layer() : nullptr;
  if (!layer) return;
  const c_dpoint at_p = view->view_to_canvas(x, y);
  // A layer without strokes has nothing to remove.
  if (c_pen_points* stroke = find_nearest_pen_points(layer, at_p.x, at_p.y)) p->redo_vec_brush(layer, stroke);
}

}  // namespace paint
