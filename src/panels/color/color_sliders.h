// The colour panel's slider rows: red, green and blue (TRGBControl) and hue,
// saturation and value (THSVSliders) of the colour manager's current slot.
//
// The controls hold no colour of their own. Moving a slider reads the
// manager's current colour, replaces the one component (truncated toward
// zero) and writes the colour back; the manager's notice then moves all
// sliders. Every colour notice moves them, whichever slot it names, so
// selecting the other slot shows that slot's colour. Without a colour manager
// the sliders show black and change nothing.
#pragma once

#include "app/services/color_mgr.h"
#include "sgui/widgets/slider.h"
#include "sgui/win_control2.h"

namespace paint {

// A slider for one 8-bit component: 0 to 255, shown as the integer value.
class TRGBSlider : public sgui::TKVSlider {
public:
  explicit TRGBSlider(TComponent* owner);
};

class TRGBControl : public sgui::TWinControl2 {
public:
  // Height 85; the sliders start at the current colour; registers with the
  // colour manager.
  explicit TRGBControl(TComponent* owner);
  // Leaves the colour manager's listeners before the window goes.
  ~TRGBControl() override;

  // Shows a packed 0x00BBGGRR colour without touching the colour manager.
  void SetColor(uint32_t color);
  // Sliders at left 5 and tops 1, 27, 53, each client width − 10 by 24.
  void Resized() override;

  TRGBSlider* red = nullptr;
  TRGBSlider* green = nullptr;
  TRGBSlider* blue = nullptr;

private:
  class c_rgb_color_ui : public ColorListener {
  public:
    explicit c_rgb_color_ui(TRGBControl* control) : control(control) {}
    void color_changed(RgbHsv color, int slot) override;
    TRGBControl* control;
  };

  void SliderChanged(TObject* sender);

  c_rgb_color_ui color_ui_{this};
};

class THSVSliders : public sgui::TWinControl2 {
public:
  // Hue 0–359; saturation and value 0–255 shown as 0–100.
  explicit THSVSliders(TComponent* owner);
  ~THSVSliders() override;

  void SetColor(int hue, int saturation, int value);
  void Resized() override;

  sgui::TKVSlider* hue = nullptr;
  sgui::TKVSlider* saturation = nullptr;
  sgui::TKVSlider* value = nullptr;

private:
  class c_hsv_color_ui : public ColorListener {
  public:
    explicit c_hsv_color_ui(THSVSliders* control) : control(control) {}
    void color_changed(RgbHsv color, int slot) override;
    THSVSliders* control;
  };

  void SliderChanged(TObject* sender);

  c_hsv_color_ui color_ui_{this};
};

}  // namespace paint
