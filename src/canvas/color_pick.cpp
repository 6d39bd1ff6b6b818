// The eyedropper of the canvas view and the screen colour pick.
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/settings/kvconfig.h"
#include "brush/ports/color_mgr.h"
#include "picture/layer.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "platform/core/debug.h"
#include "platform/gui/screen.h"
#include "platform/gui/vcl/controls.h"
#include "tools/tool_data.h"
#include "canvas/canvas_view.h"
#include "canvas/screen_pick.h"

namespace paint {

namespace {

// A channel of the screen may differ this much from the picture's colour and
// still count as showing it (the display's own rounding).
constexpr int screen_tolerance = 3;

bool pick_transparent() { return get_kvconfig_bool("spuit_transparent_color", false); }

struct canvas_pixel {
  int x, y;
};

}  // namespace

bool get_screen_pixel(int x, int y, Rgb* out) {
  COLORREF c = 0;
  if (!read_screen_pixel(x, y, &c)) return false;
  *out = Rgb(uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF));
  return true;
}

void pick_screen_color(int x, int y) {
  Rgb c;
  if (get_screen_pixel(x, y, &c)) set_select_color(c);
}

void pick_screen_back_color(int x, int y) {
  Rgb c;
  if (get_screen_pixel(x, y, &c)) set_back_color(c);
}

// The canvas pixel under a window point (coordinates truncated towards zero),
// false outside the picture.
static bool canvas_pixel_at(CanvasView& view, int x, int y, canvas_pixel* out) {
  if (!view.pic) return false;
  const c_dpoint c = view.view_to_canvas(x, y);
  const int cx = int(std::trunc(c.x)), cy = int(std::trunc(c.y));
  if (cx < 0 || cy < 0 || cx >= view.pic->width || cy >= view.pic->height) return false;
  *out = canvas_pixel{cx, cy};
  return true;
}

void CanvasView::pick_color(int x, int y) {
  if (layer_mask_paint_mode()) {
    pick_mask_value(x, y);
    return;
  }
  canvas_pixel at;
  Layer* layer = pic ? pic->get_current_layer() : nullptr;
  if (!layer || !canvas_pixel_at(*this, x, y, &at)) return;
  unsigned char px[4];
  layer->get_shown_pixel(px, at.x, at.y);
  if (px[3] != 0) {
    set_select_color(Rgb(px[0], px[1], px[2]));
    dputs("spuit alpha " + std::to_string(px[3]));
  } else if (pick_transparent()) {
    set_transparent_color(true);
  }
}

void CanvasView::pick_back_color(int x, int y) {
  canvas_pixel at;
  Layer* layer = pic ? pic->get_current_layer() : nullptr;
  if (!layer || !canvas_pixel_at(*this, x, y, &at)) return;
  unsigned char px[4];
  layer->get_shown_pixel(px, at.x, at.y);
  if (px[3] != 0) set_back_color(Rgb(px[0], px[1], px[2]));
}

void CanvasView::pick_mask_value(int x, int y) {
  canvas_pixel at;
  Layer* layer = pic ? pic->get_current_layer() : nullptr;
  if (!layer || !layer->has_mask() || !canvas_pixel_at(*this, x, y, &at)) return;
  unsigned char px[4];
  layer->get_shown_pixel(px, at.x, at.y);
  const int v = px[3] != 0 ? get_layer_mask_value(layer, at.x, at.y) : 0;
  set_layer_mask_color(uint8_t(v));
  if (v == 0 && pick_transparent()) set_transparent_color(true);
}

void CanvasView::pick_by_target(int x, int y) {
  auto screen_point = [&] {
    POINT p{x, y};
    return window_ ? window_->ClientToScreen(p) : p;
  };
  canvas_pixel at;
  switch (spuit_source) {
    case 3: {
      const POINT s = screen_point();
      pick_screen_color(s.x, s.y);
      break;
    }
    case 1:
      if (canvas_pixel_at(*this, x, y, &at)) set_select_color(pic->get_flat_pixel(at.x, at.y));
      break;
    case 2:
      if (canvas_pixel_at(*this, x, y, &at)) pick_color(x, y);
      break;
    case 4: {
      const POINT s = screen_point();
      const bool in_client = x >= 0 && y >= 0 && x < client_width && y < client_height;
      if (!in_client || !canvas_pixel_at(*this, x, y, &at)) {
        pick_screen_color(s.x, s.y);
        break;
      }
      // The picture's colour unless the screen plainly shows another one
      // (an overlay, a colour-managed display); a screen that cannot be read
      // shows nothing, so nothing is picked.
      const Rgb f = pic->get_flat_pixel(at.x, at.y);
      Rgb p;
      if (!get_screen_pixel(s.x, s.y, &p)) break;
      const bool same = std::abs(p.r - f.r) <= screen_tolerance && std::abs(p.g - f.g) <= screen_tolerance &&
                        std::abs(p.b - f.b) <= screen_tolerance;
      set_select_color(same ? f : p);
      break;
    }
    default: break;
  }
}

}  // namespace paint
