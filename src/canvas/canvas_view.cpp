// The canvas view's life, its window entries and the routing of buttons,
// hover, wheel and keys. The press dispatch by tool is in canvas_press.cpp,
// the overlays in canvas_overlays.cpp.
#include "canvas/canvas_view.h"
#include "canvas/canvas_registry.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/settings/config_file.h"
#include "base/ids/cmd_ids.h"
#include "base/settings/param_registry.h"
#include "base/services.h"
#include "base/settings/tool_params.h"
#include "brush/record/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/record/brush_mgr.h"
#include "picture/layer_list.h"
#include "picture/vector/pic_path.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "platform/core/clock.h"
#include "platform/gui/input.h"
#include "platform/gui/window.h"
#include "platform/gui/vcl/controls.h"
#include "canvas/tools/ctools.h"
#include "canvas/tools/timer.h"
#include "tools/key_state.h"
#include "tools/pen/wintab_tablet.h"
#include "tools/tool_cursor.h"
#include "tools/tool_data.h"
#include "tools/tool_host.h"
#include "canvas/canvas_host.h"

namespace paint {

namespace {

// The view switches kept in the main settings, in the order antialias,
// high quality A, high quality B.
constexpr int first_switch_param = 30006;
constexpr int key_escape = 27;
constexpr int key_shift = 16;
// Gesture records kept before the oldest is reused.
constexpr size_t max_gestures = 1000;

bool on_vector_layer(Pic* p) {
  Layer* layer = p ? p->get_current_layer() : nullptr;
  return layer && layer->vector_stroke_layer;
}

}  // namespace

c_canvas_host* get_canvas_host() {
  c_services* services = get_services();
  return services ? services->find<c_canvas_host>() : nullptr;
}

CanvasView::CanvasView(TWinControl* control, TCanvas* canvas_, CPicture* picture)
    : PicView(control, canvas_, picture), window_(control) {
  register_a_canvas(this);
  tools = std::make_unique<c_ctools>(this);
  c_config_file* config = get_config_file();
  bool* switches[3] = {&antialias, &high_quality_a, &high_quality_b};
  for (int i = 0; i < 3; ++i)
    *switches[i] = config_get_int(config, tool_param_key(first_switch_param + i), 1) != 0;
  size_slider.view = this;
  rot_center_mode.view = this;
  mirror_mode.view = this;
  mirror_mode.axis_point = c_dpoint(pic ? pic->width / 2 : 0, 0);
  mirror_mode.axis_angle = 0;
}

CanvasView::~CanvasView() {
  tools.reset();
  if (c_config_file* config = get_config_file()) {
    const bool switches[3] = {antialias, high_quality_a, high_quality_b};
    for (int i = 0; i < 3; ++i) config_set_int(config, tool_param_key(first_switch_param + i), switches[i] ? 1 : 0);
  }
  // A script waiting for a click here would wait for ever.
  if (c_canvas_host* host = get_canvas_host(); host && script_wait) host->abort_script();
  unregister_a_canvas(this);
  if (pending_key_up) pending_key_up->release();
  pending_key_up = nullptr;
}

// ---------------------------------------------------------------------------
// The window's entries. A tool that throws must not break the window's message
// handling, nor leave the picture or this view stuck: an operation this view
// still owns is taken back and the stroke state cleared, so the next press
// paints, other views of the picture paint, and undo and redo work. The button
// flags keep what was set before the call.

void CanvasView::recover_from_failure() {
  Pic* p = static_cast<Pic*>(pic);
  try {
    if (p && p->operation_object == this) {
      BrushEngine* engine = get_brush_engine();
      if (engine && engine->picture_ == pic)
        engine->abort_paint();
      else
        p->abort_operation();
    }
    if (p) p->set_command(0, nullptr);
  } catch (...) {
  }
  stroke_active = false;
  busy = false;
  interactive = false;
  press_tool_id = 0;
  if (tools) tools->airbrush_timer.reset();
  if (tablet) {
    tablet->hold_back = false;
    tablet->end_stroke();
  }
}

void CanvasView::mouse_down(int button, int x, int y) {
  if (!pic || stroke_active) return;
  try {
    if (button == 0) {
      left_down = true;
      mouse_down_left(x, y, 0);
    } else {
      if (window_ && window_->HandleAllocated()) SetCapture(window_->Handle());
      right_down = true;
      mouse_down_right(x, y, 0);
    }
  } catch (...) {
    recover_from_failure();
  }
}

void CanvasView::mouse_move(int x, int y) {
  try {
    const int tool = get_current_tool_id();
    if (tool == tool_lasso || tool == tool_lasso_fill) tools->lasso_move(x, y);
    update_brush_outline(x, y);
    if (left_down)
      mouse_move_left(x, y, 0);
    else if (right_down)
      mouse_move_right(x, y, 0);
    else
      mouse_hover(x, y, 0);
  } catch (...) {
    recover_from_failure();
  }
}

void CanvasView::mouse_up(int button, int x, int y) {
  if (!pic) return;
  try {
    if (button == 0) {
      left_down = false;
      mouse_up_left(x, y, 0);
    } else {
      ReleaseCapture();
      right_down = false;
      mouse_up_right(x, y, 0);
    }
  } catch (...) {
    recover_from_failure();
  }
}

// ---------------------------------------------------------------------------
// Left button: a waiting script, then the active mode, then the rulers, which
// hand on to the tools.

void CanvasView::mouse_down_left(int x, int y, int pressure) {
  if (script_wait) {
    script_point = view_to_canvas(x, y);
    return;
  }
  if (active_mode) {
    active_mode->press(x, y);
    return;
  }
  ruler_press(x, y, pressure);
}

void CanvasView::mouse_move_left(int x, int y, int pressure) {
  if (script_wait) return;
  if (active_mode) {
    active_mode->drag(x, y);
    return;
  }
  ruler_drag(x, y, pressure);
}

void CanvasView::mouse_up_left(int x, int y, int pressure) {
  if (script_wait) {
    script_wait = false;
    script_prompt.clear();
    // The status is set before the script goes on: the resumed script reads it.
    script_status = 1;
    if (c_canvas_host* host = get_canvas_host()) host->resume_script();
    return;
  }
  if (active_mode) {
    active_mode->release(x, y);
    return;
  }
  ruler_release(x, y, pressure);
}

// ---------------------------------------------------------------------------
// Right button.

void CanvasView::mouse_down_right(int x, int y, int) {
  if (active_mode) {
    active_mode->right_press(x, y);
    return;
  }
  const bool rulers_on = pic && pic->rulers_shown;
  if (key_state_matches(key_state, "alt") || key_state_matches(key_state, "space") ||
      (key_state.ctrl && rulers_on)) {
    if (rulers_on) ruler_right_press(x, y);
    return;
  }
  if (!key_state.ctrl) {
    pick_by_target(x, y);
    return;
  }
  // Ctrl with the rulers off: the layers under the point, as a menu. The
  // press picks no colour, whatever it finds: its moves are hovers.
  const c_dpoint c = view_to_canvas(x, y);
  ptrvector<Layer> found;
  pic_layers_at_point(pic, int(std::trunc(c.x)), int(std::trunc(c.y)), 1, found);
  std::vector<Layer*> layers;
  for (int i = 0; i < found.size(); ++i) layers.push_back(found[i]);
  right_down = false;
  // No layer there: no menu (an empty one would take the mouse and the keys
  // unseen until the next click), and the press ends with its own release.
  if (layers.empty()) return;
  // The menu takes the mouse and gets the release: the capture ends here, or
  // every later click anywhere would come to this window.
  if (window_ && window_->HandleAllocated() && GetCapture() == window_->Handle()) ReleaseCapture();
  POINT screen{x, y};
  if (window_) screen = window_->ClientToScreen(screen);
  if (c_canvas_host* host = get_canvas_host()) host->popup_layer_menu(layers, screen.x, screen.y);
}

void CanvasView::mouse_move_right(int x, int y, int) {
  if (active_mode) {
    active_mode->right_drag(x, y);
    return;
  }
  if (press_tool_id == 23 || press_tool_id == 24 || press_tool_id == 25) {
    ruler_right_drag(x, y);
    return;
  }
  if (!key_state.ctrl) pick_by_target(x, y);
}

void CanvasView::mouse_up_right(int x, int y, int) {
  if (active_mode) active_mode->right_release(x, y);
  // A ruler gesture ends with its button: a later plain right drag picks
  // colours again.
  if (press_tool_id == 23 || press_tool_id == 24 || press_tool_id == 25) press_tool_id = 0;
}

// ---------------------------------------------------------------------------
// Hover, wheel, gestures.

void CanvasView::mouse_hover(int x, int y, int pressure) {
  if (pic && pic->rulers_shown) ruler_hover(x, y, pressure);
  update_tool_state(x, y, pressure);
}

void CanvasView::mouse_wheel(int, int, int delta) {
  c_canvas_host* host = get_canvas_host();
  const double s = host ? host->zoom_step(scale, delta > 0) : scale;
  set_view(center_x, center_y, s, angle);
}

void CanvasView::zoom_in_at(double x, double y) {
  c_canvas_host* host = get_canvas_host();
  if (host) zoom_at(host->zoom_step(scale, true), x, y);
}

void CanvasView::zoom_out_at(double x, double y) {
  c_canvas_host* host = get_canvas_host();
  if (host) zoom_at(host->zoom_step(scale, false), x, y);
}

void CanvasView::update_tool_state(int x, int y, int pressure) {
  if (!pic) return;
  Pic* p = static_cast<Pic*>(pic);
  bool eraser_end = false;
  if (tablet) {
    tablet->begin_stroke();
    tablet->poll(x, y);
    if (tablet->packet_count() > 0) eraser_end = (tablet->queue.back()->status & 0x10) != 0;
    tablet->end_stroke();
    tablet->inverted = eraser_end;
  }
  if (on_vector_layer(p)) vector_hover(x, y, pressure);
  const int tool = get_current_tool_id();
  void* hovered = nullptr;
  if (tool == tool_shape && (shape_mode == 9 || shape_mode == 10)) {
    if (key_state.shift) {
      hovered = hovered_object;
    } else {
      const c_dpoint c = view_to_canvas(x, y);
      hovered = p->nearest_vec_point(c.x, c.y);
    }
  }
  if (hovered != hovered_object) {
    hovered_object = hovered;
    invalidate_all_tiles();
  }
  tools->tool26_key();
  if (tools->current_tool) tools->current_tool->hover(x, y, pressure);
  if (tool_uses_curve(tool))
    tools->curve_hover(x, y, pressure);
  else if (tool_uses_polyline(tool))
    tools->polyline_hover(x, y, pressure);
  if (tablet) {
    c_tool_data* data = get_tool_data();
    if (!data) return;
    const int before = get_current_tool_id();
    c_brush* brush = get_current_brush();
    if (brush && brush->params[bp::type].value_i32 == 201 &&
        (data->tool_id == tool_brush || data->tool_id == tool_eraser))
      data->tool_id = tablet->altitude > 650 ? tool_eraser : tool_brush;
    int16_t fallback = 0;
    if (eraser_end) fallback = data->tool_id == tool_select_brush ? tool_select_eraser : tool_eraser;
    data->update_temp_tool(fallback);
    if (get_current_tool_id() != before)
      if (c_tool_host* host = get_tool_host()) host->update_tool_cursor();
  }
}

void CanvasView::add_gesture_point(int x, int y) {
  std::unique_ptr<c_ges_data> g;
  if (gestures.size() >= max_gestures) {
    g = std::move(gestures.front());
    gestures.erase(gestures.begin());
  } else {
    g = std::make_unique<c_ges_data>();
  }
  g->x = x;
  g->y = y;
  g->time = timeGetTime();
  g->pen_queued = tablet && tablet->packet_count() > tablet->read_pos;
  gestures.push_back(std::move(g));
}

// ---------------------------------------------------------------------------
// Keys: the main and menu windows hand every key here after their own routing.

void CanvasView::key_down(int key) {
  if (script_wait && key == key_escape) {
    script_wait = false;
    script_prompt.clear();
    script_status = 0;
    if (c_canvas_host* host = get_canvas_host()) host->resume_script();
  }
  tool_key_down(key);
}

void CanvasView::key_up(int key) {
  if (key == key_shift && curve_ruler_input()) {
    tools->curve_shift_up();
    return;
  }
  tool_key_up(key);
}

void CanvasView::tool_key_down(int key) {
  if (!pic) return;
  Pic* p = static_cast<Pic*>(pic);
  if (on_vector_layer(p)) {
    vector_key(key);
    return;
  }
  const int tool = get_current_tool_id();
  if (tool_uses_curve(tool))
    tools->curve_key(key);
  else if (is_brush_tool(tool) && get_brush_shape_mode() == 8)
    tools->shape_mode8_key(key);
  else if (tool == tool_shape && (shape_mode == 7 || shape_mode == 8))
    tools->shape_mode7_key(key);
  else if (tool == tool_shape && (shape_mode == 9 || shape_mode == 10))
    tools->shape_mode9_key(key);
  else if (tool_uses_polyline(tool))
    tools->polyline_key(key);
  else if (tool == paint::tool_path)
    tools->path_key(key);
  c_canvas_host* host = get_canvas_host();
  if (host && host->command_for_key(key, key_state.ctrl, key_state.shift, key_state.alt) == cmd::tool_brush) {
    size_slider.show();
    pending_key_up = &size_slider;
  }
}

void CanvasView::tool_key_up(int key) {
  if (!pic) return;
  Pic* p = static_cast<Pic*>(pic);
  if (on_vector_layer(p)) {
    vector_key_up(key);
    return;
  }
  if (tools->current_tool == tools->vec_brush_move.get()) tools->shift_key_up(key);
  const int tool = get_current_tool_id();
  if (tool == tool_lasso || tool == tool_lasso_fill) tools->lasso_key_up(key);
  if (pending_key_up) {
    pending_key_up->release();
    pending_key_up = nullptr;
  }
}

void canvas_view_key_down(CanvasView* view, int key) {
  if (view) view->key_down(key);
}

void canvas_view_key_up(CanvasView* view, int key) {
  if (view) view->key_up(key);
}

bool is_canvas_mouse_down() {
  c_canvas_host* host = get_canvas_host();
  CanvasView* view = host ? host->active_canvas_view() : nullptr;
  return view && view->left_down;
}

// ---------------------------------------------------------------------------
// Tablet, pending input.

c_tablet* CanvasView::get_tablet() {
  if (!tablet) tablet = std::make_unique<c_wintab_tablet>(window_ && window_->HandleAllocated() ? window_->Handle() : nullptr);
  return tablet.get();
}

std::unique_ptr<c_tablet> CanvasView::take_tablet() { return std::move(tablet); }

namespace {

// Passes over the packets since the last full correction, and the queue
// position up to which the cheap passes have drawn; one stroke at a time runs
// in the process.
int32_t pen_pass_counter = 0;
int32_t pen_drawn_position = 0;

constexpr int correction_switch_param = 10504;  // the menu's correction switch

}  // namespace

void CanvasView::begin_pen_passes() {
  pen_pass_counter = 0;
  pen_drawn_position = 0;
}

int CanvasView::correction_interval() const {
  if (!tablet) return 0;
  int w = int(tablet->entry_index / (2 * std::min(1.0, scale)));
  const double quality = get_brush_param(bp::correct_quality, 1);
  if (quality == 10) w = 0;
  if (quality == 5) w /= 2;
  if (!get_param_bool(correction_switch_param)) w = 0;
  return w;
}

void CanvasView::process_pen_packets() {
  if (!stroke_active || !tablet) return;
  BrushEngine* engine = get_brush_engine();
  if (!engine) return;
  tablet->interval = correction_interval();
  POINT origin{0, 0};
  if (window_) origin = window_->ClientOrigin();
  bool drew = false;
  // Packets carry screen pixels; the pen values go to the engine with each.
  auto draw = [&](const c_packet& packet) {
    if (std::trunc(packet.pressure) <= 0) return;
    engine->pen_status = packet.status;
    engine->pen_azimuth_ = packet.azimuth;
    engine->pen_altitude_ = packet.altitude;
    const c_dpoint c = view_to_canvas(packet.x - origin.x, packet.y - origin.y);
    engine->stroke_move(c.x, c.y, packet.pressure, packet.time);
    drew = true;
  };

  if (get_brush_param(bp::k_correct, 1) == 0) {
    while (tablet->next_packet()) draw(*tablet->queue[tablet->read_pos - 1]);
  } else if (++pen_pass_counter > tablet->interval || engine->full_correction_request ||
             engine->stroke_finishing_) {
    // Take back the provisional dabs of the last pass, draw what the
    // correction settles for good, then the rest as it would be drawn now,
    // which the next pass takes back again.
    pen_pass_counter = 0;
    engine->restore_stroke_state();
    engine->flush_brush_tiles();
    tablet->correct_points();
    for (int i = 0; i < tablet->settled.size(); ++i) draw(*tablet->settled[i]);
    engine->save_stroke_state();
    for (int i = 0; i < tablet->provisional.size(); ++i) draw(*tablet->provisional[i]);
    engine->restore_stroke_state();
    pen_drawn_position = tablet->read_pos;
  } else {
    tablet->reset_corrected_points();
    engine->save_stroke_state();
    const int end = tablet->queue.size();
    for (int i = std::max(pen_drawn_position, 0); i < end; ++i) draw(*tablet->queue[i]);
    pen_drawn_position = end;
  }
  if (drew) engine->invalidate_picture();
}

void CanvasView::finish_pending_input() {
  const int tool = get_current_tool_id();
  if (tool == tool_lasso || tool == tool_lasso_fill) tools->lasso_finish();
  if (tools->current_tool) tools->current_tool->finish();
}

// ---------------------------------------------------------------------------
// Operations other parts of the view fill in; nothing until then.

void CanvasView::on_paint_request() { redraw(); }

}  // namespace paint
