/*
 * Each copy selects the DIB's bitmap into a memory DC, held by a c_dib_dc, and lets GDI copy from
 * there to the target. The functions taking a c_dib24 return without drawing when it is null or
 * has no bitmap. blit_dib_dc takes a DC made beforehand, so several rectangles can share one.
 */
#include "base/dib/dib_draw.h"

namespace paint {

c_dib_dc::c_dib_dc(HDC reference, c_dib24* dib) : dc_(CreateCompatibleDC(reference)) {
  if (dib && dib->handle()) previous_ = SelectObject(dc_, dib->handle());
}

c_dib_dc::~c_dib_dc() {
  // GDI cannot delete a bitmap while a DC holds it, so the earlier one goes back first.
  if (previous_) SelectObject(dc_, previous_);
  DeleteDC(dc_);
}

void stretch_dib(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, c_dib24* dib) {
  if (!dib || !dib->handle()) return;
  c_dib_dc src(dc, dib);
  // The mode belongs to the caller's DC, hence the restore after the copy.
  int old = SetStretchBltMode(dc, COLORONCOLOR);
  StretchBlt(dc, x, y, w, h, src.dc(), sx, sy, sw, sh, SRCCOPY);
  SetStretchBltMode(dc, old);
}

void draw_dib(HDC dc, int x, int y, int w, int h, c_dib24* dib, int sx, int sy) {
  if (!dib || !dib->handle()) return;
  c_dib_dc src(dc, dib);
  BitBlt(dc, x, y, w, h, src.dc(), sx, sy, SRCCOPY);
}

void blit_dib(HDC dc, c_dib24* dib, int x, int y) {
  if (!dib || !dib->handle()) return;
  draw_dib(dc, x, y, dib->width, dib->height, dib, 0, 0);
}

void blit_dib_dc(HDC dc, int x, int y, int w, int h, const c_dib_dc& dib_dc) {
  BitBlt(dc, x, y, w, h, dib_dc.dc(), x, y, SRCCOPY);
}

void blit_dib_rect(HDC dc, int x, int y, int w, int h, c_dib24* dib) {
  if (!dib || !dib->handle()) return;
  c_dib_dc src(dc, dib);
  blit_dib_dc(dc, x, y, w, h, src);
}

void make_offset_rect(RECT& r, int left, int top, int right, int bottom, int dx, int dy) {
  r.left = left + dx;
  r.top = top + dy;
  r.right = right + dx;
  r.bottom = bottom + dy;
}

}  // namespace paint
