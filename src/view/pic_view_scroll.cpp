// Moving the view by whole window pixels faster than a full redraw, and the
// band-by-band animation of the selection outline.
#include <algorithm>
#include <cmath>

#include "base/math/truncate.h"
#include "picture/cpicture.h"
#include "platform/gui/region.h"
#include "platform/gui/vcl/controls.h"
#include "platform/gui/vcl/graphics.h"
#include "raster/surface/paper.h"
#include "view/pic_view.h"
#include "view/selection_outline.h"

namespace paint {

namespace {

constexpr int scroll_block = 32;
constexpr int outline_band_rows = 100;

// The centre after moving the view by (−ix, −iy) window pixels: the canvas
// point now at window (ix, iy) comes to the origin.
c_dpoint moved_centre(PicView& v, int ix, int iy) {
  const c_dpoint a = v.view_to_canvas(ix, iy), b = v.view_to_canvas(0, 0);
  return c_dpoint(v.center_x + a.x - b.x, v.center_y + a.y - b.y);
}

c_dpoint clamped(const PicView& v, c_dpoint c) {
  return c_dpoint(std::clamp(c.x, 0.0, double(v.pic->width)), std::clamp(c.y, 0.0, double(v.pic->height)));
}

HWND window_of(TControl* control) {
  auto* w = dynamic_cast<TWinControl*>(control);
  return w && w->HandleAllocated() ? w->Handle() : nullptr;
}

}  // namespace

void PicView::scroll_by(double dx, double dy) {
  const int ix = trunc_to_int(-dx), iy = trunc_to_int(-dy);
  if ((ix == 0 && iy == 0) || !pic) return;
  const c_dpoint c = moved_centre(*this, ix, iy);
  if (c.x == center_x && c.y == center_y) return;
  center_x = c.x, center_y = c.y;
  HWND window = window_of(control);
  if (is_outline_shown() || !window || !canvas) {
    // The ants are anchored to the picture, not to the window pixels: no
    // shortcut. (Nor without a window to scroll.)
    redraw();
  } else {
    HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
    ScrollWindowEx(window, -ix, -iy, nullptr, nullptr, uncovered, nullptr, 0);
    compose_unwritten_under(0, 0, client_width, client_height, false);
    for (int y = 0; y < client_height; y += scroll_block)
      for (int x = 0; x < client_width; x += scroll_block) {
        const RECT block{x, y, x + scroll_block, y + scroll_block};
        if (!RectInRegion(uncovered, &block)) continue;
        render_rect(x, y, scroll_block, scroll_block, false);
        copy_to_composition(x, y, scroll_block, scroll_block);
        present_to_window(x, y, scroll_block, scroll_block);
      }
    DeleteObject(uncovered);
  }
  notify_view_changed();
}

void PicView::pan_clamped(double dx, double dy) {
  const int ix = trunc_to_int(-dx), iy = trunc_to_int(-dy);
  if ((ix == 0 && iy == 0) || !pic) return;
  const c_dpoint c = moved_centre(*this, ix, iy);
  if (c.x < 0 || c.y < 0 || c.x >= pic->width || c.y >= pic->height) {
    const c_dpoint k = clamped(*this, c);
    if (k.x == center_x && k.y == center_y) return;
    center_x = k.x, center_y = k.y;
    invalidate_all_tiles();
    paint();
    notify_view_changed();
    return;
  }
  center_x = c.x, center_y = c.y;
  if (is_outline_shown() || !render_buffer || !render_buffer->bits) {
    redraw();
    notify_view_changed();
    return;
  }
  const int w = client_width, h = client_height;
  render_buffer->scroll(-ix, -iy);
  // The composition buffer follows, so that a later present of unmarked tiles
  // shows the moved picture (the overlay phase below redraws the overlays).
  copy_to_composition(0, 0, w, h);
  if (canvas && canvas->Handle()) {
    HDC window = canvas->Handle();
    HDC memory = CreateCompatibleDC(window);
    HGDIOBJ old = SelectObject(memory, render_buffer->handle());
    BitBlt(window, 0, 0, w, h, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  // The uncovered strips: the vertical one full height, the horizontal one
  // between it and the other side.
  int left = 0, right = w;
  if (ix > 0) {
    right = w - ix;
    mark_rect_dirty(right, 0, ix, h);
    redraw_rect(right, 0, ix, h, 0);
  } else if (ix < 0) {
    left = -ix;
    mark_rect_dirty(0, 0, -ix, h);
    redraw_rect(0, 0, -ix, h, 0);
  }
  if (iy > 0) {
    mark_rect_dirty(left, h - iy, right - left, iy);
    redraw_rect(left, h - iy, right - left, iy, 0);
  } else if (iy < 0) {
    mark_rect_dirty(left, 0, right - left, -iy);
    redraw_rect(left, 0, right - left, -iy, 0);
  }
  notify_view_changed();
}

void PicView::pan_silent(double dx, double dy) {
  const int ix = trunc_to_int(-dx), iy = trunc_to_int(-dy);
  if ((ix == 0 && iy == 0) || !pic) return;
  const c_dpoint k = clamped(*this, moved_centre(*this, ix, iy));
  if (k.x == center_x && k.y == center_y) return;
  center_x = k.x, center_y = k.y;
  invalidate_all_tiles();
  notify_view_changed();
}

void PicView::redraw_next_band(int phase) {
  if (busy || outline_band_row >= client_height) return;
  outline_phase = phase;
  draw_outline_band(0, outline_band_row, client_width,
                    std::min(outline_band_row + outline_band_rows, client_height) - outline_band_row);
  outline_band_row += outline_band_rows;
}

void PicView::draw_outline_band(double x, double y, int w, int h) {
  if (w < 1 || h < 1 || !pic || !composition_buffer || !composition_buffer->bits) return;
  const int x0 = trunc_to_int(std::floor(x)), y0 = trunc_to_int(std::floor(y));
  if (is_outline_shown()) {
    const c_bitmap_shift<unsigned char>* mask = pic->get_selection_mask();
    const c_dpoint o = view_to_canvas(x0, y0);
    c_paper* paper = pic->get_paper();
    if (mask && pic->flat_image)
      draw_selection_outline(*composition_buffer, *pic->flat_image, *mask, angle, o.x, o.y, x0, y0, w, h, mirror_h,
                             mirror_v, scale, outline_phase, paper ? paper->refreshed_mask_summary() : nullptr);
  }
  present_to_window(x0, y0, w, h);
}

}  // namespace paint
