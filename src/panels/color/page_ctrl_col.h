// The colour pages behind three tabs: the HSV picker ("hsv", 25 wide), the
// HSV sliders ("hsv s", 30) and the RGB sliders ("rgb", 25), the first shown.
#pragma once

#include "panels/controls/page_ctrl.h"

namespace paint {

class THSVControl;
class THSVSliders;
class TRGBControl;

// The three pages of a colour page control, made and added to pages; the
// picker's inner square or ring is 120 less twice the holder's margin, the
// holder that plus the margin on each side.
struct c_color_pages {
  THSVControl* hsv = nullptr;
  THSVSliders* hsv_sliders = nullptr;
  TRGBControl* rgb = nullptr;
};
c_color_pages add_color_pages(s_page_ctrl* pages, TComponent* owner);

class s_page_ctrl_col : public s_page_ctrl {
public:
  explicit s_page_ctrl_col(TComponent* owner);
  THSVControl* hsv = nullptr;
  THSVSliders* hsv_sliders = nullptr;
  TRGBControl* rgb = nullptr;

  // W wide and 170 high, tabs and page laid out again.
  void SetLayoutWidth(int width) override;
};

}  // namespace paint
