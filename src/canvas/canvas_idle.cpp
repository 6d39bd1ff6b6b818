// The canvas view's idle step: the timed hiding of the layer pop-up and the
// flashed brush circle, the picture view's own idle work, and the game-pad.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/clock.h"
#include "canvas/canvas_view.h"
#include "canvas/game_pad.h"

namespace paint {

namespace {

// How long the layer pop-up stays after its release, and a flashed brush
// circle after its flash.
constexpr uint32_t popup_linger_ms = 250;
constexpr uint32_t flash_linger_ms = 300;

// Stick values inside the dead zone count as 0; beyond it they start from 0.
int past_dead_zone(int v, int zone) {
  if (v > -zone && v < zone) return 0;
  return v > 0 ? v - zone : v + zone;
}

}  // namespace

void CanvasView::idle(int* budget, bool* done) {
  const uint32_t now = timeGetTime();
  if (popup.drawn && !popup.held && now - popup.release_time > popup_linger_ms) layer_popup_hide();
  if (circle.flash_time != 0 && now - circle.flash_time > flash_linger_ms) brush_circle_hide();
  PicView::idle(budget, done);
  if (popup.held) layer_popup_show(popup.layer, popup.x, popup.y);
  if (game_pad_enabled()) poll_pad();
}

void CanvasView::poll_pad() {
  c_game_pad_state pad;
  if (poll_game_pad(0, pad) != 0) return;
  const int lx = past_dead_zone(pad.left_x, 4000), ly = past_dead_zone(pad.left_y, 4000);
  const int rx = past_dead_zone(pad.right_x, 7000), ry = past_dead_zone(pad.right_y, 10000);
  const int dx = int(std::trunc(-lx / 300.0)), dy = int(std::trunc(ly / 300.0));
  double s = scale * (1 + ry / 120000.0);
  double a = angle - rx / 65000.0;
  if (pad.buttons & 0x0002) s *= 0.9;
  if (pad.buttons & 0x0001) s *= 1.1111111111111112;
  if (pad.buttons & 0x0008) a -= std::numbers::pi / 20;
  if (pad.buttons & 0x0004) a += std::numbers::pi / 20;
  // At the zoom range's ends the held button no longer moves the view.
  if (s != scale) s = std::clamp(s, min_scale, max_scale);

  bool moved = false;
  if (dx != 0 || dy != 0) {
    pan_silent(dx, dy);
    present_whole_window = moved = true;
  }
  if (a != angle) {
    set_angle(a, true);
    present_whole_window = moved = true;
  }
  if (s != scale) {
    set_scale(s);
    present_whole_window = moved = true;
  }
  interactive = moved;
  // The pad let go: the view was drawn the quick way while it moved, so every
  // tile is drawn again in full quality.
  if (!moved && game_pad_in_motion()) invalidate_all_tiles();
  set_game_pad_in_motion(moved);
}

}  // namespace paint
