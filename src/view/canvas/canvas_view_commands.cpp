// The view commands the canvas view carries out itself (zoom, rotation,
// mirroring, scrolling, the view modes, the symmetry guides, the vanishing
// points), the zoom steps about the centre, and nudging the floating
// selection. The commands that open windows or views, and the rulers' switch,
// need the application and run there (app/view_commands.cpp).
#include <cmath>
#include <string>
#include <numbers>

#include "base/config_file.h"
#include "base/tool_params.h"
#include "brush/brush_engine.h"
#include "picture/pic.h"
#include "raster/image_object.h"
#include "platform/core/clock.h"
#include "platform/gui/loop.h"
#include "view/canvas/canvas_host.h"
#include "view/canvas/canvas_view.h"

namespace paint {

namespace {

using std::numbers::pi;
// Window pixels one scroll command moves the view.
constexpr double scroll_step = 100;
// A scroll command from a message older than this (ms) is a key-repeat
// backlog: the key is most likely up already.
constexpr uint32_t max_scroll_lag = 99;
// The current command while the floating selection is nudged.
constexpr int move_float_command = 35904;

std::string vanishing_key(int n, int point, const char* axis) {
  return "vp" + std::to_string(n) + "_p" + std::to_string(point) + axis;
}

// A stored coordinate; missing, unreadable or non-finite reads 0.
double vanishing_value(const c_config_file* config, const std::string& key) {
  const double v = config_get_double(config, key, 0.0);
  return std::isfinite(v) ? v : 0.0;
}

}  // namespace

void CanvasView::zoom_in() {
  c_canvas_host* host = get_canvas_host();
  if (host) set_view(center_x, center_y, host->zoom_step(scale, true), angle);
}

void CanvasView::zoom_out() {
  c_canvas_host* host = get_canvas_host();
  if (host) set_view(center_x, center_y, host->zoom_step(scale, false), angle);
}

void CanvasView::store_vanishing_point(int n) {
  c_config_file* config = get_config_file();
  if (!config) return;
  config->set_double(vanishing_key(n, 1, ".x"), ruler_a.x);
  config->set_double(vanishing_key(n, 1, ".y"), ruler_a.y);
  config->set_double(vanishing_key(n, 2, ".x"), ruler_b.x);
  config->set_double(vanishing_key(n, 2, ".y"), ruler_b.y);
}

void CanvasView::load_vanishing_point(int n) {
  const c_config_file* config = get_config_file();
  ruler_a = c_dpoint(vanishing_value(config, vanishing_key(n, 1, ".x")), vanishing_value(config, vanishing_key(n, 1, ".y")));
  ruler_b = c_dpoint(vanishing_value(config, vanishing_key(n, 2, ".x")), vanishing_value(config, vanishing_key(n, 2, ".y")));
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
  if (!p->floating) p->commit_layer_op();
  if (p->floating) p->set_object_bounds(p->floating->x + dx, p->floating->y + dy);
}

void CanvasView::execute_view_command(int id) {
  const c_dpoint cursor = get_cursor_view_point(this);
  auto scroll = [&](double dx, double dy) {
    if (uint32_t(timeGetTime() - GetMessageTime()) > max_scroll_lag) return;
    pan_clamped(dx, dy);
  };
  if (id >= 0x8B61 && id <= 0x8B66) {
    load_vanishing_point(id - 0x8B60);
    return;
  }
  if (id >= 0x8B71 && id <= 0x8B76) {
    store_vanishing_point(id - 0x8B70);
    return;
  }
  switch (id) {
    case 0x8B11:
      if (!pic) return;
      mirror_h = false;
      mirror_v = false;
      set_view(pic->width / 2, pic->height / 2, 1.0, 0);
      invalidate_all_tiles();
      paint();
      notify_view_changed();
      break;
    case 0x8B12: zoom_in(); break;
    case 0x8B13: zoom_out(); break;
    case 0x8B14:
      set_scale(1.0);
      paint();
      break;
    case 0x8B15: fit_to_window_rotated(); break;
    case 0x8B16: fit_to_window(); break;
    case 0x8B17: set_angle_radians(0, true); break;
    case 0x8B18: zoom_in_at(cursor.x, cursor.y); break;
    case 0x8B19: zoom_out_at(cursor.x, cursor.y); break;
    case 0x8B20: set_mirror_h(!mirror_h); break;
    case 0x8B21: set_mirror_v(!mirror_v); break;
    case 0x8B22: set_antialias(!antialias); break;
    case 0x8B25: change_ruler_axis(); break;
    case 0x8B26: set_high_quality_a(!high_quality_a); break;
    case 0x8B27: set_high_quality_b(!high_quality_b); break;
    case 0x8B28: set_mirror_h_at(!mirror_h, cursor.x, cursor.y); break;
    case 0x8B29: set_mirror_v_at(!mirror_v, cursor.x, cursor.y); break;
    case 0x8B30: scroll(scroll_step, 0); break;
    case 0x8B31: scroll(-scroll_step, 0); break;
    case 0x8B32: scroll(0, scroll_step); break;
    case 0x8B33: scroll(0, -scroll_step); break;
    case 0x8B38: rotate_step_back(); break;
    case 0x8B39: rotate_step_forward(); break;
    case 0x8B40: rotate_by(pi / 16); break;
    case 0x8B41: rotate_by(-pi / 16); break;
    case 0x8B42: rotate_by(pi / 4); break;
    case 0x8B43: rotate_by(-pi / 4); break;
    case 0x8B44: rotate_at(pi / 16, cursor.x, cursor.y); break;
    case 0x8B45: rotate_at(-pi / 16, cursor.x, cursor.y); break;
    case 0x8B46: rotate_at(pi / 4, cursor.x, cursor.y); break;
    case 0x8B47: rotate_at(-pi / 4, cursor.x, cursor.y); break;
    case 0x8B48: rotate_at(pi, cursor.x, cursor.y); break;
    case 0x8B50:
      if (pic) active_mode = &rot_center_mode;
      break;
    case 0x8B51:
      if (pic) active_mode = &mirror_mode;
      break;
    case 0x8B52:
      if (pic) symmetry_center = view_to_canvas(cursor.x, cursor.y);
      break;
    case 0x8B53:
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
