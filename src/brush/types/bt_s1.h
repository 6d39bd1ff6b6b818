// The S1 brush (type id 5): the first dab of a paint operation is drawn as
// usual, then what it left on the canvas becomes the tip of every later dab of
// the operation.
#pragma once

#include <memory>

#include "brush/types/brush_type.h"

namespace paint {

class BrushBitmap;
class c_dib24;

class c_bt_s1 : public c_brush_type {
public:
  c_bt_s1();
  ~c_bt_s1() override;

  // The first dab draws and then captures a brush-size square around (x, y):
  // each pixel's grey is 255 − its alpha, so the coverage of the new tip is
  // the alpha the canvas holds there (full outside the canvas). Later dabs
  // stamp that tip.
  void draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) override;
  void begin_paint() override;
  // Ends the tip override (the shape line's pending pixel is not drawn).
  void end_paint() override;

  std::unique_ptr<c_dib24> image;  // the captured square
  std::unique_ptr<BrushBitmap> tip;
  bool first = false;  // the next dab is the first of the operation
};

}  // namespace paint
