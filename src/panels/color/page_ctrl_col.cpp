/*
 * Builds the three colour pages with add_color_pages, which other page controls can call too, and
 * wraps them in a page control of fixed height whose width is set from outside.
 */
#include "panels/color/page_ctrl_col.h"

#include "panels/color/color_sliders.h"
#include "panels/color/hsv_ctrl.h"

namespace paint {

namespace {

constexpr int kPickerSpan = 120;
constexpr int kColorPartHeight = 170;

}  // namespace

c_color_pages add_color_pages(s_page_ctrl* pages, TComponent* owner) {
  c_color_pages p;
  p.hsv = new THSVControl(owner);
  if (p.hsv->inner) {
    const int m = p.hsv->margin;
    p.hsv->inner->SetSize(kPickerSpan - 2 * m);
    // The holder is sized from what the inner picker measures after SetSize, so SetSize must come
    // first.
    p.hsv->SetBounds(0, 0, p.hsv->inner->Width() + 2 * m, p.hsv->inner->Height() + 2 * m);
  }
  p.hsv_sliders = new THSVSliders(owner);
  p.rgb = new TRGBControl(owner);
  pages->AddPage("hsv", p.hsv, 25);
  pages->AddPage("hsv s", p.hsv_sliders, 30);
  pages->AddPage("rgb", p.rgb, 25);
  return p;
}

s_page_ctrl_col::s_page_ctrl_col(TComponent* owner) : s_page_ctrl(owner) {
  const c_color_pages p = add_color_pages(this, this);
  hsv = p.hsv;
  hsv_sliders = p.hsv_sliders;
  rgb = p.rgb;
  SetHeight(kColorPartHeight);
  if (tabs.size() > 0) Select(tabs[0]);
}

void s_page_ctrl_col::SetLayoutWidth(int width) {
  // The new bounds come first, so that Arrange works with the new width.
  SetBounds(Left(), Top(), width, kColorPartHeight);
  Arrange();
}

}  // namespace paint
