#include "canvas/tools/rubber_band.h"

namespace paint {

c_set_pen_mode::c_set_pen_mode(TCanvas* canvas, TPenMode mode) : canvas_(canvas), mode_(pmCopy) {
  if (!canvas_) return;
  mode_ = canvas_->Pen()->Mode();
  canvas_->Pen()->SetMode(mode);
}

c_set_pen_mode::~c_set_pen_mode() {
  if (canvas_) canvas_->Pen()->SetMode(mode_);
}

void draw_xor_rect(TCanvas* canvas, int left, int top, int right, int bottom) {
  if (!canvas) return;
  c_set_pen_mode mode(canvas, pmMergePenNot);
  canvas->MoveTo(left, top);
  canvas->LineTo(left, bottom);
  canvas->LineTo(right, bottom);
  canvas->LineTo(right, top);
  canvas->LineTo(left, top);
}

}  // namespace paint
