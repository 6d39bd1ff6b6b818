/*
 * Each figure switches the canvas pen to pmMergePenNot through a scoped guard, draws once, and
 * gets the old mode back on return. Pen colour and width come from the canvas, so the erasing call
 * needs the same pen as well as the same coordinates.
 */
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
  // LineTo leaves out its end pixel, so with a one-pixel pen no corner is inverted twice.
  canvas->LineTo(left, bottom);
  canvas->LineTo(right, bottom);
  canvas->LineTo(right, top);
  canvas->LineTo(left, top);
}

void draw_xor_ellipse(TCanvas* canvas, int left, int top, int right, int bottom) {
  if (!canvas) return;
  c_set_pen_mode mode(canvas, pmMergePenNot);
  TBrush* fill = canvas->Brush();
  const TBrushStyle style = fill->Style();
  fill->SetStyle(bsClear);
  canvas->Ellipse(left, top, right, bottom);
  fill->SetStyle(style);
}

void draw_xor_line(TCanvas* canvas, int x0, int y0, int x1, int y1) {
  if (!canvas) return;
  c_set_pen_mode mode(canvas, pmMergePenNot);
  canvas->MoveTo(x0, y0);
  canvas->LineTo(x1, y1);
}

}  // namespace paint
