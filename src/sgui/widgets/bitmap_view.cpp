/*
 * Paints hue scales into a caller's bitmap and keeps a control's own bitmap at the control's size.
 */
#include "sgui/widgets/bitmap_view.h"

#include "base/math/color.h"
#include "base/dib/dib.h"
#include "base/dib/dib_draw.h"
#include "platform/gui/vcl/draw_helpers.h"

namespace paint {

namespace {

void fill_row(c_dib24* b, int y, Rgb c) {
  for (int x = 0; x < b->width; ++x) {
    unsigned char* p = b->get_ptr(x, y);
    p[0] = c.b, p[1] = c.g, p[2] = c.r;
  }
}

}  // namespace

void fill_hue_rows(c_dib24* b) {
  if (!b || !b->bits) return;
  // With height 180, row 90 gets hue 180; the last row stays just below 360.
  for (int y = 0; y < b->height; ++y) fill_row(b, y, hsv_to_rgb_exact(Hsv(y * 360 / b->height, 255, 255)));
}

void fill_hue_columns(c_dib24* b) {
  if (!b || !b->bits) return;
  for (int x = 0; x < b->width; ++x) {
    // Runs downwards: with width 36, column 0 gets 360 and column 35 gets 10. The colour is
    // computed once per column.
    const Rgb c = hsv_to_rgb_exact(Hsv((b->width - x) * 360 / b->width, 255, 255));
    for (int y = 0; y < b->height; ++y) {
      unsigned char* p = b->get_ptr(x, y);
      p[0] = c.b, p[1] = c.g, p[2] = c.r;
    }
  }
}

TBitmapView::TBitmapView(TComponent* owner) : sgui::TGraphicControl2(owner) {}

TBitmapView::~TBitmapView() { delete bitmap; }

void TBitmapView::Draw() {
  if (bitmap && bitmap->bits) blit_dib(get_canvas_dc(Canvas()), bitmap, 0, 0);
}

void TBitmapView::Resized() {
  // The old pixels are lost, and the null pointer keeps Draw idle while the control has no area.
  delete bitmap;
  bitmap = nullptr;
  if (Width() <= 0 || Height() <= 0) return;
  bitmap = new c_dib24;
  bitmap->create(Width(), Height());
}

}  // namespace paint
