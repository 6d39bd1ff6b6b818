// The freehand stroke of the brush-like tools: the press opens a stroke on the
// brush engine, drags feed it the tablet's packets, the release closes it.
// The mouse queues its own packets (pressure 0 at the press, 4095 after), so
// mouse and pen strokes are drawn by the same packet loop.
//
// The fitted freehand stroke of the vector tool collects the same input into
// the curve tracer and paints the fitted cubics with the brush at the release.
#include <cmath>

#include "base/ids/cmd_ids.h"
#include "brush/record/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/record/brush_mgr.h"
#include "picture/pic.h"
#include "platform/gui/loop.h"
#include "platform/gui/vcl/controls.h"
#include "canvas/tools/ctool_terms.h"
#include "canvas/tools/ctools.h"
#include "canvas/tools/timer.h"
#include "tools/key_state.h"
#include "tools/pen/tablet.h"
#include "tools/tool_data.h"
#include "tools/trace/conv_vec.h"
#include "base/settings/param_registry.h"
#include "canvas/canvas_view.h"

namespace paint {

using namespace ctool_terms;

namespace {

constexpr int airbrush_type_id = 2;

double brush_value(int16_t id, double def) {
  c_brush_mgr* mgr = get_brush_mgr();
  c_brush* brush = get_current_brush();
  return mgr && brush ? mgr->get_param(brush, id, def) : def;
}

double current_brush_size() {
  c_brush* brush = get_current_brush();
  return brush ? brush->size : 0;
}

// A mouse sample as a packet at the screen point of window point (x, y),
// stamped with the message time (packets added by hand keep a stale time).
void queue_mouse_point(CanvasView* view, c_tablet* tablet, int x, int y, double pressure) {
  POINT origin{0, 0};
  if (view->window()) origin = view->window()->ClientOrigin();
  tablet->add_point(x + origin.x, y + origin.y, pressure);
  if (!tablet->queue.empty()) tablet->queue.back()->time = GetMessageTime();
}

}  // namespace

void c_ctools::brush_press(int x, int y, int) {
  c_tablet* tablet = view->get_tablet();
  const c_dpoint p = view->view_to_canvas(x, y);
  BrushEngine* engine = get_brush_engine();
  if (!engine || !picture) return;

  if (key_state.shift && !get_param_bool(line_eraser_param)) {
    // A straight line from where the previous stroke ended; no stroke opens.
    c_last_stroke* last = get_tool_state();
    set_command(picture, cmd::tool_shape_freehand);
    engine->begin_paint(picture, view, view->press_tool_id);
    if (last) engine->draw_straight_line(last->x, last->y, last->size, p.x, p.y, current_brush_size());
    engine->end_paint();
    if (last) *last = c_last_stroke{p.x, p.y, current_brush_size()};
    set_command(picture, 0);
    return;
  }

  set_command(picture, cmd::tool_shape_freehand);
  if (int(brush_value(bp::type, 0)) == airbrush_type_id) airbrush_timer = std::make_unique<c_airbrush_timer>(this);
  tablet->entry_index = int32_t(brush_value(bp::correct, 4)) - 1;
  tablet->level = uint32_t(int32_t(brush_value(bp::correct_strength, 4)));
  tablet->entries = brush_value(bp::k_correct, 1) != 0 ? tablet->alternate_entries
                                                                 : tablet->standard_entries;
  last_pressure = 0;
  engine->begin_paint(picture, view, view->press_tool_id);
  tablet->poll(x, y);
  engine->pen_status = tablet->status;
  tablet->begin_stroke();
  tablet->hold_back = true;
  CanvasView::begin_pen_passes();
  view->stroke_active = true;
  remembered = p;
  engine->stroke_begin(p.x, p.y, 0, GetMessageTime());
  if (!view->pen_in_proximity) queue_mouse_point(view, tablet, x, y, 0);
}

void c_ctools::brush_drag(int x, int y, int) {
  c_tablet* tablet = view->get_tablet();
  tablet->poll(x, y);
  if (!view->pen_in_proximity) queue_mouse_point(view, tablet, x, y, 4095);
  view->process_pen_packets();
}

void c_ctools::brush_release(int x, int y, int value) {
  c_tablet* tablet = view->get_tablet();
  tablet->hold_back = false;
  tablet->poll(x, y);
  airbrush_timer.reset();
  const c_dpoint p = view->view_to_canvas(x, y);
  BrushEngine* engine = get_brush_engine();
  if (engine) engine->stroke_finishing_ = true;
  double time = GetMessageTime();
  if (view->pen_in_proximity) {
    view->process_pen_packets();
    time = tablet->time;
  } else {
    queue_mouse_point(view, tablet, x, y, 4095);
    view->process_pen_packets();
  }
  if (engine) {
    engine->stroke_end(p.x, p.y, value, time);
    tablet->end_stroke();
    engine->flush_brush_tiles();
    engine->end_paint();
  } else {
    tablet->end_stroke();
  }
  view->stroke_active = false;
  if (c_last_stroke* last = get_tool_state()) *last = c_last_stroke{p.x, p.y, current_brush_size()};
  set_command(picture, 0);
}

// ---------------------------------------------------------------------------
// The fitted freehand stroke.

namespace {

// The cubics are painted with this pressure at both ends: the tracer keeps no
// pressure of its own.
constexpr double fitted_pressure = 512;
// The mouse's samples count as full pressure for the tracer.
constexpr double mouse_fitted_pressure = 4096;

}  // namespace

void c_ctools::vec_freehand_press(int x, int y) {
  c_tablet* tablet = view->get_tablet();
  const c_dpoint p = view->view_to_canvas(x, y);
  tablet->level = uint32_t(int32_t(brush_value(bp::correct_strength, 4)));
  tablet->entry_index = int32_t(brush_value(bp::correct, 4)) - 1;
  last_pressure = 0;
  tablet->poll(x, y);
  tablet->begin_stroke();
  tablet->hold_back = true;
  view->stroke_active = true;
  remembered = p;
}

void c_ctools::vec_freehand_collect() {
  if (!view->stroke_active) return;
  c_tablet* tablet = view->get_tablet();
  POINT origin{0, 0};
  if (view->window()) origin = view->window()->ClientOrigin();
  while (tablet->next_packet()) {
    const c_dpoint c = view->view_to_canvas(tablet->x - origin.x, tablet->y - origin.y);
    const int pressure = int(std::trunc(tablet->pressure));
    if (pressure <= 0) continue;
    tracer->add_point(c.x, c.y, pressure);
    remembered = c;
    last_pressure = pressure;
  }
}

void c_ctools::vec_freehand_drag(int x, int y) {
  c_tablet* tablet = view->get_tablet();
  tablet->poll(x, y);
  if (view->pen_in_proximity) {
    vec_freehand_collect();
    return;
  }
  const c_dpoint c = view->view_to_canvas(x, y);
  tracer->add_point(c.x, c.y, mouse_fitted_pressure);
}

void c_ctools::vec_freehand_release(int x, int y) {
  c_tablet* tablet = view->get_tablet();
  tablet->hold_back = false;
  tablet->poll(x, y);
  const c_dpoint p = view->view_to_canvas(x, y);
  if (view->pen_in_proximity) vec_freehand_collect();
  tracer->add_point(p.x, p.y, 0);
  tablet->end_stroke();
  view->stroke_active = false;

  BrushEngine* engine = get_brush_engine();
  if (!engine || !picture) {
    tracer->clear();
    return;
  }
  engine->begin_paint(picture, view, 2);
  set_command(picture, cmd::tool_shape_freehand);
  tracer->convert();
  for (const auto& cubic : tracer->cubics()) {
    const c_cv_bezier& b = *cubic;
    draw_brush_bezier(engine, b.x0 / 256.0, b.y0 / 256.0, b.x1 / 256.0, b.y1 / 256.0, b.x2 / 256.0, b.y2 / 256.0,
                      b.x3 / 256.0, b.y3 / 256.0, fitted_pressure, fitted_pressure);
  }
  engine->end_paint();
  tracer->clear();
  set_command(picture, 0);
}

}  // namespace paint
