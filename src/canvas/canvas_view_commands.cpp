// The view commands the canvas view carries out itself (zoom, rotation,
// mirroring, scrolling, the view modes, the symmetry guides, the vanishing
// points), the zoom steps about the centre, and nudging the floating
// selection. The commands that open windows or views, and the rulers' switch,
// need the application and run there (app/views/view_commands.cpp).
#include <cmath>
#include <string>
#include <numbers>

#include "base/settings/config_file.h"
#include "base/ids/cmd_ids.h"
#include "base/settings/tool_params.h"
#include "brush/engine/brush_engine.h"
#include "picture/pic.h"
#include "picture/image_object.h"
#include "platform/core/clock.h"
#include "platform/gui/loop.h"
#include "canvas/canvas_host.h"
#include "canvas/canvas_view.h"

namespace paint {

namespace {

using std::numbers::pi;
// Window pixels one scroll command moves the view.
constexpr double scroll_step = 100;
// A scroll command from a message older than this (ms) is a key-repeat
// backlog: the key is most likely up already.
constexpr uint32_t max_scroll_lag = 99;
// The current command while the floating selection is nudged.
constexpr int move_float_command = cmd::tool_move;

// Slot 2, point 1 and axis ".x" give "vp2_p1.x". Saving and loading both build their keys here, so
// a change to the pattern would leave coordinates already saved out of reach.
std::string vanishing_key(int n, int point, const char* axis) {
  return "vp" + std::to_string(n) + "_p" + std::to_string(point) + axis;
}

// A stored coordinate; missing, unreadable or non-finite reads 0.
double vanishing_value(const c_config_file* config, const std::string& key) {
  const double v = config_get_double(config, key, 0.0);
  // NaN or infinity would otherwise pass through load_vanishing_point into both the view's ruler
  // points and the brush engine's.
  return std::isfinite(v) ? v : 0.0;
}

}  // namespace

// Keeps the centre and the angle and lets the host choose the next scale from the present one; its
// second argument is true for a step in, false for a step out. Without a host the view stays as it
// is.
void CanvasView::zoom_in() {
  c_canvas_host* host = get_canvas_host();
  if (host) set_view(center_x, center_y, host->zoom_step(scale, true), angle);
}

void CanvasView::zoom_out() {
  c_canvas_host* host = get_canvas_host();
  if (host) set_view(center_x, center_y, host->zoom_step(scale, false), angle);
}

// Slot n takes four numbers: ruler_a as point 1 and ruler_b as point 2. They are read from the
// view, not from the engine's copies, so the view's points must be the current ones.
void CanvasView::store_vanishing_point(int n) {
  c_config_file* config = get_config_file();
  if (!config) return;
  config->set_double(vanishing_key(n, 1, ".x"), ruler_a.x);
  config->set_double(vanishing_key(n, 1, ".y"), ruler_a.y);
  config->set_double(vanishing_key(n, 2, ".x"), ruler_b.x);
  config->set_double(vanishing_key(n, 2, ".y"), ruler_b.y);
}

// Replaces both ruler points whatever the slot holds: a slot that was never saved reads as (0, 0)
// twice.
void CanvasView::load_vanishing_point(int n) {
  const c_config_file* config = get_config_file();
  ruler_a = c_dpoint(vanishing_value(config, vanishing_key(n, 1, ".x")), vanishing_value(config, vanishing_key(n, 1, ".y")));
  ruler_b = c_dpoint(vanishing_value(config, vanishing_key(n, 2, ".x")), vanishing_value(config, vanishing_key(n, 2, ".y")));
  // The brush engine holds its own copy of the two points, so a load has to write both places or
  // the view and the engine would work from different points. Without an engine the view still
  // takes the new ones.
  if (BrushEngine* engine = get_brush_engine()) {
    engine->ruler_x1 = ruler_a.x;
    engine->ruler_y1 = ruler_a.y;
    engine->ruler_x2 = ruler_b.x;
    engine->ruler_y2 = ruler_b.y;
  }
}

void CanvasView::move_float_by(int dx, int dy) {
  Pic* p = static_cast<Pic*>(pic);
  if (!p) return;
  p->set_command(move_float_command, nullptr);
  // The floating selection is tested again after commit_layer_op instead of in an else branch, so
  // one that this call leaves behind is moved in the same nudge. If there is still none, nothing
  // moves.
  if (!p->floating) p->commit_layer_op();
  // The offset is added to the present position, so nudges add up: from x = 10, two calls with dx
  // = 1 end at 12.
  if (p->floating) p->set_object_bounds(p->floating->x + dx, p->floating->y + dy);
}

void CanvasView::execute_view_command(int id) {
  const c_dpoint cursor = get_cursor_view_point(this);
  auto scroll = [&](double dx, double dy) {
    // The unsigned difference stays right when the 32-bit millisecond clock wraps: a message
    // stamped 0xFFFFFFF0 and handled at 0x10 is 32 ms old and still scrolls. An age of 99 passes,
    // 100 is dropped.
    if (uint32_t(timeGetTime() - GetMessageTime()) > max_scroll_lag) return;
    pan_clamped(dx, dy);
  };
  // The slot is worked out from the id, so the six load ids must stay consecutive and in order:
  // the first id + 2 gives slot 3. The same holds for the save ids below.
  if (id >= cmd::view_load_vanishing_point_1 && id <= cmd::view_load_vanishing_point_6) {
    load_vanishing_point(id - cmd::view_load_vanishing_point_1 + 1);
    return;
  }
  if (id >= cmd::view_save_vanishing_point_1 && id <= cmd::view_save_vanishing_point_6) {
    store_vanishing_point(id - cmd::view_save_vanishing_point_1 + 1);
    return;
  }
  switch (id) {
    case cmd::view_reset:
      if (!pic) return;
      // The flags are set directly and before set_view, so the view is already unmirrored when it
      // is placed. The tiles are then invalidated ahead of the paint, and listeners are told last,
      // once the new state is complete.
      mirror_h = false;
      mirror_v = false;
      set_view(pic->width / 2, pic->height / 2, 1.0, 0);
      invalidate_all_tiles();
      paint();
      notify_view_changed();
      break;
    case cmd::view_zoom_in: zoom_in(); break;
    case cmd::view_zoom_out: zoom_out(); break;
    case cmd::view_actual_size:
      set_scale(1.0);
      paint();
      break;
    case cmd::view_fit_to_window_rotated: fit_to_window_rotated(); break;
    case cmd::view_fit_to_window: fit_to_window(); break;
    case cmd::view_reset_rotation: set_angle_radians(0, true); break;
    case cmd::view_zoom_in_at_cursor: zoom_in_at(cursor.x, cursor.y); break;
    case cmd::view_zoom_out_at_cursor: zoom_out_at(cursor.x, cursor.y); break;
    case cmd::view_mirror: set_mirror_h(!mirror_h); break;
    case cmd::view_mirror_vert: set_mirror_v(!mirror_v); break;
    case cmd::view_antialias: set_antialias(!antialias); break;
    case cmd::view_ruler_change_axis: change_ruler_axis(); break;
    case cmd::view_hq_a: set_high_quality_a(!high_quality_a); break;
    case cmd::view_hq_b: set_high_quality_b(!high_quality_b); break;
    case cmd::view_mirror_at_cursor: set_mirror_h_at(!mirror_h, cursor.x, cursor.y); break;
    case cmd::view_mirror_vert_at_cursor: set_mirror_v_at(!mirror_v, cursor.x, cursor.y); break;
    // The offsets run against the direction in the command's name: left passes +100 in x and right
    // -100, up passes +100 in y and down -100.
    case cmd::view_scroll_left: scroll(scroll_step, 0); break;
    case cmd::view_scroll_right: scroll(-scroll_step, 0); break;
    case cmd::view_scroll_up: scroll(0, scroll_step); break;
    case cmd::view_scroll_down: scroll(0, -scroll_step); break;
    case cmd::view_rotate_step_back: rotate_step_back(); break;
    case cmd::view_rotate_step_forward: rotate_step_forward(); break;
    // Angles are in radians, positive for clockwise. A small step is 11.25 degrees, so 32 of them
    // make a full turn; a large one is 45 degrees, so 8 do.
    case cmd::view_rotate_cw: rotate_by(pi / 16); break;
    case cmd::view_rotate_ccw: rotate_by(-pi / 16); break;
    case cmd::view_rotate_cw_large: rotate_by(pi / 4); break;
    case cmd::view_rotate_ccw_large: rotate_by(-pi / 4); break;
    case cmd::view_rotate_cw_at_cursor: rotate_at(pi / 16, cursor.x, cursor.y); break;
    case cmd::view_rotate_ccw_at_cursor: rotate_at(-pi / 16, cursor.x, cursor.y); break;
    case cmd::view_rotate_cw_large_at_cursor: rotate_at(pi / 4, cursor.x, cursor.y); break;
    case cmd::view_rotate_ccw_large_at_cursor: rotate_at(-pi / 4, cursor.x, cursor.y); break;
    case cmd::view_rotate_180_at_cursor: rotate_at(pi, cursor.x, cursor.y); break;
    // This command and the next only switch the active mode and leave the guide where it is. Their
    // at-cursor forms do the reverse: they place the guide at once and leave the mode alone.
    case cmd::view_rotation_symmetry_center:
      if (pic) active_mode = &rot_center_mode;
      break;
    case cmd::view_mirror_symmetry_axis:
      if (pic) active_mode = &mirror_mode;
      break;
    case cmd::view_rotation_symmetry_center_at_cursor:
      // The guide is kept in canvas coordinates, so the cursor's view point has to be converted
      // first; the centre then stays on the same spot of the picture when the view is scrolled or
      // zoomed.
      if (pic) symmetry_center = view_to_canvas(cursor.x, cursor.y);
      break;
    case cmd::view_mirror_symmetry_axis_at_cursor:
      if (pic) {
        mirror_mode.axis_point = view_to_canvas(cursor.x, cursor.y);
        // The axis stands upright on the screen: against the canvas it leans
        // by the view's turn.
        mirror_mode.axis_angle = -angle;
      }
      break;
    default: break;
  }
}

}  // namespace paint
