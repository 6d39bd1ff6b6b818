// A windowless control that shows one 24-bit bitmap of its own size, drawn
// unscaled at its top-left corner. The bitmap is made again on every resize,
// so an owner fills it after setting the bounds.
//
// fill_hue_rows and fill_hue_columns paint the hue scales beside the plot of
// the hue curve: full saturation and value, a hue of 360 giving black.
#pragma once

#include "sgui/graphic_control2.h"

namespace paint {

class c_dib24;

// Row y (from the top) of a bitmap h high takes hue y × 360 / h.
void fill_hue_rows(c_dib24* bitmap);
// Column x of a bitmap w wide takes hue (w − x) × 360 / w.
void fill_hue_columns(c_dib24* bitmap);

class TBitmapView : public sgui::TGraphicControl2 {
public:
  explicit TBitmapView(TComponent* owner);
  ~TBitmapView() override;

  void Draw() override;
  // A new bitmap of the control's width and height (none while either is 0).
  void Resized() override;

  c_dib24* bitmap = nullptr;  // owned
};

}  // namespace paint
