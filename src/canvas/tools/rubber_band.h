// Rubber bands drawn straight onto a view window's canvas while a gesture
// lasts. The pen merges with the inverted screen, so with the default black
// pen drawing the same figure a second time puts the pixels back: a band is
// removed by drawing it again, and nothing has to be saved under it.
#pragma once

#include "platform/gui/vcl/graphics.h"

namespace paint {

// Sets a canvas's pen mode for its lifetime and puts the previous one back.
class c_set_pen_mode {
public:
  c_set_pen_mode(TCanvas* canvas, TPenMode mode);
  ~c_set_pen_mode();
  c_set_pen_mode(const c_set_pen_mode&) = delete;
  c_set_pen_mode& operator=(const c_set_pen_mode&) = delete;

private:
  TCanvas* canvas_;
  TPenMode mode_;
};

// The inverted frame (left, top) → (left, bottom) → (right, bottom) →
// (right, top) → (left, top); nothing for a null canvas.
void draw_xor_rect(TCanvas* canvas, int left, int top, int right, int bottom);
// The inverted outline of the ellipse in the box, left unfilled (the brush
// style comes back after); nothing for a null canvas.
void draw_xor_ellipse(TCanvas* canvas, int left, int top, int right, int bottom);
// The inverted line (x0, y0) → (x1, y1); nothing for a null canvas.
void draw_xor_line(TCanvas* canvas, int x0, int y0, int x1, int y1);

}  // namespace paint
