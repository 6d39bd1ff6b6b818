// Copying DIB sections onto device contexts through memory DCs.
#pragma once

#include "base/dib/dib.h"
#include "platform/core/gdi.h"

namespace paint {

// A memory DC compatible with a reference DC, with a c_dib24's bitmap selected
// into it for as long as the object lives.
class c_dib_dc {
public:
  c_dib_dc(HDC reference, c_dib24* dib);
  virtual ~c_dib_dc();
  c_dib_dc(const c_dib_dc&) = delete;
  c_dib_dc& operator=(const c_dib_dc&) = delete;

  HDC dc() const { return dc_; }

private:
  HDC dc_;
  HGDIOBJ previous_ = nullptr;
};

// Stretches the source rectangle of the DIB onto the destination one with a
// plain copy (nearest pixel). Nothing for no DIB.
void stretch_dib(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, c_dib24* dib);
// The unscaled case: w x h pixels from (sx, sy) of the DIB to (x, y).
void draw_dib(HDC dc, int x, int y, int w, int h, c_dib24* dib, int sx, int sy);
// The whole DIB at (x, y). Nothing for no DIB.
void blit_dib(HDC dc, c_dib24* dib, int x, int y);
// The rectangle (x, y, w, h) from the same place of the DIB selected in dib_dc.
void blit_dib_dc(HDC dc, int x, int y, int w, int h, const c_dib_dc& dib_dc);
// The same through a temporary c_dib_dc.
void blit_dib_rect(HDC dc, int x, int y, int w, int h, c_dib24* dib);

// The rectangle (left, top, right, bottom) moved by (dx, dy).
void make_offset_rect(RECT& r, int left, int top, int right, int bottom, int dx, int dy);

}  // namespace paint
