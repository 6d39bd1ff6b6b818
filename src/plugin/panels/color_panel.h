// The "color" panel: the foreground and background swatches with the
// transparent-colour button, the HSV picker and one slider per RGB byte.
// None of them keeps a colour: each reads the program's colour manager when
// it draws or refreshes, writes every change back at once, and redraws when
// the program's colour events come back.
#pragma once

#include <memory>

#include "plugin/listeners.h"
#include "plugin/toolkit/l_control.h"
#include "plugin/toolkit/l_hsv_control.h"
#include "plugin/toolkit/l_slider.h"

namespace kvplus {

// The program's command that toggles the transparent colour.
inline constexpr int transparent_colour_command = 0x1050;

// The two colour swatches (the current slot's on top) and the transparent
// button, in a 40 × 40 box.
class FBColorControl : public LControl, public ColorListener {
public:
  // One colour slot (0 foreground, 1 background): a click makes it current
  // and turns the transparent colour off.
  class ColorControl : public LControl {
  public:
    explicit ColorControl(int slot) : slot(slot) {}
    void left_button_down(LMouseEvent* e) override;
    void draw(LGraphics* g) override;

    int slot;
  };
  // A grey-and-white checker, framed red while the transparent colour is
  // what painting uses.
  class TpColorControl : public LControl {
  public:
    void left_button_down(LMouseEvent* e) override;
    void draw(LGraphics* g) override;
  };

  FBColorControl();
  void on_color_index_changed() override;
  void on_color_changed(int slot) override;
  void on_transparent_changed() override;
  void on_mask_color_changed() override;
  void on_state_changed(int kind) override;
  void on_refresh() override {}

  std::shared_ptr<ColorControl> fore, back;
  std::shared_ptr<TpColorControl> transparent;
};

// The picker bound to the current colour slot; square at whatever width the
// panel gives it.
class HsvControl : public LHsvControl, public ColorListener {
public:
  LHsv get_hsv() override;
  // Writes only: the markers move when the program's colour event returns.
  void set_hsv(int hue, uint16_t sv) override;
  void on_refresh() override;
  void set_width(LLayoutContext* c, float width) override;
};

// A slider for one byte of the current colour (0 red, 1 green, 2 blue).
class RgbSlider : public LSlider, public ColorListener {
public:
  explicit RgbSlider(int component);
  // Writes its byte, keeping the other two as the program has them now.
  void value_changed() override;
  void on_refresh() override;

  int component;

protected:
  // The byte from the program's current colour; stored and redrawn when it
  // differs from the value.
  void follow_program();
};

class RSlider : public RgbSlider {
public:
  RSlider() : RgbSlider(0) {}
};
class GSlider : public RgbSlider {
public:
  GSlider() : RgbSlider(1) {}
};
class BSlider : public RgbSlider {
public:
  BSlider() : RgbSlider(2) {}
};

}  // namespace kvplus
