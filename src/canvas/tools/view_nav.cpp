// The hand, zoom, drag-zoom, zoom-out and centre-at-point tools, and the
// steps all navigation gestures share. They move the view, never pixels.
#include <cmath>
#include <cstdlib>

#include "base/settings/param_registry.h"
#include "platform/core/clock.h"
#include "platform/core/key_state.h"
#include "platform/gui/gui_types.h"
#include "platform/gui/loop.h"
#include "platform/gui/vcl/controls.h"
#include "canvas/tools/ctool_terms.h"
#include "canvas/tools/ctools.h"
#include "tools/pen/tablet.h"
#include "canvas/canvas_view.h"

namespace paint {

using namespace ctool_terms;

namespace {

// The multi-touch style hand: Space drags pinch about the pivot.
constexpr int multi_touch_hand_param = 30550;
// Lags the hand and the zoom tool still accept, in milliseconds.
constexpr int32_t hand_zoom_max_lag = 99;
constexpr uint32_t click_time = 430;
constexpr double click_distance = 5;

}  // namespace

// --- common steps -------------------------------------------------------------

void c_ctools::take_message_time_offset() { message_time_offset = int32_t(timeGetTime() - GetMessageTime()); }

int32_t c_ctools::message_lag() const {
  return int32_t(GetMessageTime() + uint32_t(message_time_offset) - timeGetTime());
}

void c_ctools::begin_view_drag(double x, double y) {
  last_tracked = c_dpoint(x, y);
  drag_distance = 0;
  press_time = timeGetTime();
}

void c_ctools::track_view_drag(double x, double y) {
  c_dpoint p(x, y);
  if (view->pen_in_proximity) {
    // The pen reports its own, finer positions: follow the last of them.
    c_tablet* tablet = view->get_tablet();
    tablet->begin_stroke();
    tablet->poll(trunc_int(x), trunc_int(y));
    bool any = false;
    while (tablet->next_packet()) any = true;
    if (any) {
      POINT origin{0, 0};
      if (view->window()) origin = view->window()->ClientOrigin();
      p = c_dpoint(tablet->x - origin.x, tablet->y - origin.y);
    }
    tablet->end_stroke();
  }
  drag_distance += std::hypot(p.x - last_tracked.x, p.y - last_tracked.y);
  last_tracked = p;
}

bool c_ctools::is_click() const {
  if (drag_distance == 0) return true;
  return timeGetTime() - press_time < click_time && drag_distance < click_distance;
}

void c_ctools::end_view_drag() {
  view->interactive = false;
  view->view_dragging = false;
  view->invalidate_all_tiles();
  view->redraw();
  view->notify_view_changed();
}

// --- hand ---------------------------------------------------------------------

void c_ctools::hand_press(int x, int y, int extra) {
  if (get_param_bool(multi_touch_hand_param)) {
    hand_pivot_press(x, y, extra);
    return;
  }
  space_at_press = key_down(VK_SPACE);
  alt_at_press = key_down(VK_MENU);
  hand_mode = 0;
  view->interactive = true;
  view->view_dragging = true;
  remembered = c_dpoint(x, y);
  take_message_time_offset();
}

void c_ctools::hand_drag(int x, int y, int extra) {
  if (get_param_bool(multi_touch_hand_param)) {
    hand_pivot_drag(x, y, extra);
    return;
  }
  // Which of pan (0), rotate (1) and zoom (2) the keys ask for now. Space
  // held from the press keeps it a plain hand drag that Alt or Muhenkan turn
  // into rotating or zooming; Space pressed later means pan.
  const bool alt = key_down(VK_MENU), muhenkan = key_down(VK_NONCONVERT);
  int wanted;
  if (space_at_press)
    wanted = muhenkan ? 2 : alt ? 1 : 0;
  else if (key_down(VK_SPACE))
    wanted = 0;
  else if (alt_at_press)
    wanted = muhenkan ? 2 : alt ? 1 : 0;
  else
    wanted = alt ? 1 : muhenkan ? 2 : 0;

  const bool stale = std::abs(message_lag()) > hand_zoom_max_lag;
  const double dx = x - remembered.x, dy = y - remembered.y;
  switch (wanted) {
    case 2:
      if (hand_mode == 2) {
        if (!stale) view->zoom_at(view->scale * std::pow(1.1, (dx + dy) * 0.1), hand_zoom_anchor.x, hand_zoom_anchor.y);
      } else {
        // The first event of a zoom only places the anchor.
        hand_zoom_anchor = c_dpoint(x, y);
        hand_mode = 2;
      }
      break;
    case 1:
      if (hand_mode == 1) {
        if (!stale) view->rotate_at((dx + dy) * 0.005 * M_PI, hand_rotate_anchor.x, hand_rotate_anchor.y);
      } else {
        hand_rotate_anchor = c_dpoint(x, y);
        hand_mode = 1;
      }
      break;
    default:
      if (hand_mode != 0)
        hand_mode = 0;
      else if (!stale)
        view->scroll_by(dx, dy);
      break;
  }
  if (!stale) remembered = c_dpoint(x, y);
}

void c_ctools::hand_release(int x, int y, int extra) {
  if (get_param_bool(multi_touch_hand_param)) {
    hand_pivot_release(x, y, extra);
    return;
  }
  end_view_drag();
}

// --- zoom tools ---------------------------------------------------------------

void c_ctools::zoom_press(int x, int y, int) {
  const double mx = view->client_width / 2, my = view->client_height / 2;
  zoom_press_distance = std::hypot(x - mx, y - my);
  zoom_press_scale = view->scale;
  take_message_time_offset();
}

void c_ctools::zoom_drag(int x, int y, int) {
  if (std::abs(message_lag()) > hand_zoom_max_lag) return;
  const double mx = view->client_width / 2, my = view->client_height / 2;
  const double d = std::hypot(x - mx, y - my);
  // Pressed right at the centre there is no distance to scale by.
  if (zoom_press_distance == 0) return;
  const c_dpoint cursor = get_cursor_view_point(view);
  view->zoom_at(zoom_press_scale * d / zoom_press_distance, cursor.x, cursor.y);
}

void c_ctools::drag_zoom_press(int x, int y, int) {
  view->busy = true;
  band_press = c_dpoint(x, y);
  band_start = view->view_to_canvas(x, y);
  band_end = band_start;
  band_drawn = false;
  begin_view_drag(x, y);
}

void c_ctools::drag_zoom_drag(int x, int y, int) {
  erase_band();
  band_end = view->view_to_canvas(x, y);
  draw_shape_band(shape_rect);
  track_view_drag(x, y);
}

void c_ctools::drag_zoom_release(int x, int y, int) {
  erase_band();
  if (is_click()) {
    view->zoom_in_at(x, y);
  } else if (band_start.x != band_end.x && band_start.y != band_end.y) {
    // Zoom so that the dragged box fills the window along its longer side.
    const c_dpoint s = view->canvas_to_view(band_start.x, band_start.y);
    const double w = std::fabs(x - s.x) / view->scale, h = std::fabs(y - s.y) / view->scale;
    if (std::max(w, h) > 0) {
      const double scale = w > h ? view->client_width / w : view->client_height / h;
      const c_dpoint end = view->view_to_canvas(x, y);
      view->set_view((band_start.x + end.x) / 2, (band_start.y + end.y) / 2, scale, view->angle);
    }
  }
  view->busy = false;
}

void c_ctools::zoom_out_press(int x, int y, int) { view->zoom_out_at(x, y); }

void c_ctools::center_at_press(int x, int y, int) {
  const c_dpoint c = view->view_to_canvas(x, y);
  view->set_view(c.x, c.y, view->scale, view->angle);
}

}  // namespace paint
