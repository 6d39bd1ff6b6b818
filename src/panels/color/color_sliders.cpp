/*
 * Builds two rows of three sliders that edit the colour manager's current colour, one row by RGB
 * component and one by hue, saturation and value. A move goes from a slider's OnChange through
 * SliderChanged to the manager; colour notices come back through the listener member and SetColor.
 * Both constructors fill the sliders before registering the listener, and both destructors take
 * the listener off again.
 */
#include "panels/color/color_sliders.h"

#include <cmath>

namespace paint {

namespace {

constexpr int kControlHeight = 85;

// A slider of the row: range, shown maximum, whole numbers shown.
void set_up_slider(sgui::TKVSlider* s, const char* caption, int max, int display_max) {
  s->SetCaption(caption);
  s->SetRange(0, max);
  s->display_max = display_max;
  s->display_factor = 1;
}

// A null slider is skipped but its row still counts. Tops run 1, 27, 53, so the last row ends at
// 77, inside the fixed height of 85.
void lay_out_rows(sgui::TWinControl2* row, sgui::TKVSlider* a, sgui::TKVSlider* b, sgui::TKVSlider* c) {
  const int w = row->ClientWidth() - 10;
  int top = 1;
  for (sgui::TKVSlider* s : {a, b, c}) {
    if (s) s->SetBounds(5, top, w, 24);
    top += 26;
  }
}

// The cast is only defined for 0 to 255, which the ranges of the sliders passed here keep to;
// 127.9 gives 127.
uint8_t component(sgui::TKVSlider* s) { return uint8_t(std::trunc(s->GetValue())); }

}  // namespace

TRGBSlider::TRGBSlider(TComponent* owner) : TKVSlider(owner) {
  SetRange(0, 255);
  display_max = 255;
  display_factor = 1;
}

TRGBControl::TRGBControl(TComponent* owner) : TWinControl2(owner) {
  SetHeight(kControlHeight);
  ColorMgr* mgr = get_app_color_mgr();
  const Rgb c = mgr ? mgr->get_select_color() : Rgb();
  const uint8_t parts[3] = {c.r, c.g, c.b};
  const char* captions[3] = {"R", "G", "B"};
  TRGBSlider** sliders[3] = {&red, &green, &blue};
  for (int i = 0; i < 3; ++i) {
    auto* s = new TRGBSlider(this);
    s->SetCaption(captions[i]);
    // Set before OnChange is attached, so the starting value is not written back to the manager.
    s->SetValue(parts[i]);
    s->OnChange = [this](TObject* sender) { SliderChanged(sender); };
    *sliders[i] = s;
  }
  for (TRGBSlider* s : {red, green, blue}) s->SetParent(this);
  if (mgr) mgr->add_listener(&color_ui_);
}

TRGBControl::~TRGBControl() {
  if (ColorMgr* mgr = get_app_color_mgr()) mgr->remove_listener(&color_ui_);
}

// Red sits in the low byte: 0x00336699 gives red 153, green 102 and blue 51.
void TRGBControl::SetColor(uint32_t color) {
  red->SetValue(color & 0xFF);
  green->SetValue((color >> 8) & 0xFF);
  blue->SetValue((color >> 16) & 0xFF);
}

void TRGBControl::Resized() { lay_out_rows(this, red, green, blue); }

void TRGBControl::SliderChanged(TObject* sender) {
  ColorMgr* mgr = get_app_color_mgr();
  if (!mgr) return;
  // The other two components come from the manager, not from their sliders, so truncating a
  // fraction touches only the component that moved.
  Rgb c = mgr->get_select_color();
  if (sender == red) c.r = component(red);
  else if (sender == green) c.g = component(green);
  else if (sender == blue) c.b = component(blue);
  else return;
  mgr->set_select_color(c);
}

void TRGBControl::c_rgb_color_ui::color_changed(RgbHsv color, int) {
  control->SetColor(uint32_t(color.rgb.r) | uint32_t(color.rgb.g) << 8 | uint32_t(color.rgb.b) << 16);
}

THSVSliders::THSVSliders(TComponent* owner) : TWinControl2(owner) {
  SetHeight(kControlHeight);
  ColorMgr* mgr = get_app_color_mgr();
  const Hsv c = mgr ? mgr->get_select_hsv() : Hsv();
  hue = new sgui::TKVSlider(this);
  set_up_slider(hue, "H", 359, 359);
  hue->SetValue(c.h);
  saturation = new sgui::TKVSlider(this);
  set_up_slider(saturation, "S", 255, 100);
  saturation->SetValue(c.s);
  value = new sgui::TKVSlider(this);
  set_up_slider(value, "V", 255, 100);
  value->SetValue(c.v);
  for (sgui::TKVSlider* s : {hue, saturation, value}) {
    s->OnChange = [this](TObject* sender) { SliderChanged(sender); };
    s->SetParent(this);
  }
  if (mgr) mgr->add_listener(&color_ui_);
}

THSVSliders::~THSVSliders() {
  if (ColorMgr* mgr = get_app_color_mgr()) mgr->remove_listener(&color_ui_);
}

void THSVSliders::SetColor(int h, int s, int v) {
  hue->SetValue(h);
  saturation->SetValue(s);
  value->SetValue(v);
}

void THSVSliders::Resized() { lay_out_rows(this, hue, saturation, value); }

void THSVSliders::SliderChanged(TObject* sender) {
  ColorMgr* mgr = get_app_color_mgr();
  if (!mgr) return;
  Hsv c = mgr->get_select_hsv();
  // Hue goes up to 359 and would not fit the byte that component() returns: 300 would come out as
  // 44.
  if (sender == hue) c.h = int32_t(std::trunc(hue->GetValue()));
  else if (sender == saturation) c.s = component(saturation);
  else if (sender == value) c.v = component(value);
  else return;
  mgr->set_select_hsv(c);
}

void THSVSliders::c_hsv_color_ui::color_changed(RgbHsv color, int) {
  control->SetColor(color.hsv.h, color.hsv.s, color.hsv.v);
}

}  // namespace paint
