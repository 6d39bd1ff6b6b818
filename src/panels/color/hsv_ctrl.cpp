/*
 * Wraps one of two picker controls, chosen by a setting, and keeps the holder's size and the
 * picker's size in step. Resized fits the picker to the holder, SetLayoutWidth fits the holder to
 * the picker, and both record the size that RebuildControl needs once the old picker is deleted.
 */
#include "panels/color/hsv_ctrl.h"

#include <algorithm>

#include "base/settings/param_registry.h"
#include "panels/color/hsv_ring.h"

namespace paint {

THSVControl::THSVControl(TComponent* owner) : TWinControl2(owner) {
  focus_on_click = false;
  style_ = get_param_int(30306) != 0 ? 1 : 0;
  if (style_) {
    margin = 5;
    inner = new v_hsv_ctrl2(this);
  } else {
    margin = 0;
    inner = new hsv_old::THSVControl(this);
  }
  inner->SetParent(this);
  if (ColorMgr* mgr = get_app_color_mgr()) mgr->hsv_controls.push_back(this);
}

THSVControl::~THSVControl() {
  if (ColorMgr* mgr = get_app_color_mgr()) std::erase(mgr->hsv_controls, static_cast<c_hsv_holder*>(this));
}

void THSVControl::Resized() {
  // A holder sized by its panel (not through SetLayoutWidth) must still
  // rebuild its picker to fit.
  last_width = Width();
  last_height = Height();
  if (inner) inner->SetBounds(margin, margin, Width() - 2 * margin, Height() - 2 * margin);
}

void THSVControl::SetLayoutWidth(int width) {
  const int w = std::max(10, width);
  // For a width of 200 the ring picker gets 190 and the holder comes back to 200; the square
  // picker also gets 190.
  inner->SetSize(style_ ? w - 2 * margin : w - 10 - 2 * margin);
  SetBounds(Left(), Top(), inner->Width() + 2 * margin, inner->Height() + 2 * margin);
  last_width = Width();
  last_height = Height();
}

void THSVControl::RebuildControl(int style) {
  delete inner;
  inner = nullptr;
  style_ = style != 0 ? 1 : 0;
  if (style_) {
    margin = 5;
    inner = new v_hsv_ctrl2(this);
    inner->SetBounds(5, 5, inner->Width(), inner->Height());
    inner->SetParent(this);
    // A last size of 200 by 180 gives a ring of 170, the smaller of 190 and 170.
    inner->SetSize(std::min(last_width - 10, last_height - 10));
  } else {
    margin = 0;
    inner = new hsv_old::THSVControl(this);
    inner->SetParent(this);
    inner->SetSize(std::min(last_width - 10, last_height - 20));
  }
}

}  // namespace paint
