// The program's two drawing colours: the current and the other colour slot,
// which slot is current, the transparent-colour flag, the link that makes the
// other slot follow the current one in HSV, and the grey painted on layer
// masks. One instance lives in the services as the brush code's c_color_mgr;
// panels, tools and commands change the colours through it and learn of
// changes as ColorListeners. The slots, the current slot and the mask grey
// persist in the main settings file (read on construction, stored on
// destruction).
#pragma once

#include <cstdint>
#include <vector>

#include "base/math/color.h"
#include "brush/ports/color_mgr.h"

namespace paint {

// A colour picker holder that can change its picker's style in place.
// Filled in the program by THSVControl (panels/color/hsv_ctrl.h).
class c_hsv_holder {
public:
  // 1: hue ring and triangle; 0: square and hue bar.
  virtual void RebuildControl(int style) = 0;

protected:
  ~c_hsv_holder() = default;
};

// Told of colour changes; registered listeners must unregister before they
// are destroyed.
// Filled in the program by the colour panels' pickers and sliders (panels/color/)
// and c_app_impl (app/app_impl.h).
class ColorListener {
public:
  // A slot's colour changed.
  virtual void color_changed(RgbHsv /*color*/, int /*slot*/) {}
  // The current slot was selected (also when it already was current); by
  // default reported as a change of that slot's colour.
  virtual void color_index_changed(RgbHsv color, int slot) { color_changed(color, slot); }
  virtual void transparent_changed() {}
  // The layer mask's grey changed. No window of the program shows that grey
  // (the brush reads it at each dab, the plug-in hears of it through its own
  // colour-state notice), so every listener keeps this empty default.
  virtual void layer_mask_color_changed() {}

protected:
  ~ColorListener() = default;
};

class ColorMgr : public c_color_mgr {
public:
  ColorMgr();
  // Stores the slots' HSV, the current slot and the mask grey in the main
  // settings.
  ~ColorMgr() override;
  ColorMgr(const ColorMgr&) = delete;
  ColorMgr& operator=(const ColorMgr&) = delete;

  void add_listener(ColorListener* listener);
  void remove_listener(ColorListener* listener);
  // The listeners registered now: a control gone must have left.
  std::size_t listener_count() const { return listeners_.size(); }

  // Slot indexes are 0 or 1.
  Rgb get_select_color() const override { return colors_[color_index_].rgb; }
  Rgb get_back_color() const override { return colors_[1 - color_index_].rgb; }
  Rgb get_color_at(int slot) const { return colors_[slot].rgb; }
  Hsv get_select_hsv() const { return colors_[color_index_].hsv; }
  Hsv get_back_hsv() const { return colors_[1 - color_index_].hsv; }
  Hsv get_hsv_at(int slot) const { return colors_[slot].hsv; }
  RgbHsv get_select_rgbhsv() const { return colors_[color_index_]; }
  int get_color_index() const { return color_index_; }
  bool is_transparent_color() const override { return transparent_; }
  uint8_t get_layer_mask_color() const override { return layer_mask_color_; }
  // From the other colour (entry 0) towards the current one.
  const c_mix_table& get_mix_table() const override { return gradient_; }

  // The current slot from RGB or HSV (the other form converted), then the
  // link step, then the slot's notice.
  void set_select_color(Rgb color) override;
  void set_select_hsv(Hsv hsv);
  // Any slot; the link step only for the current one.
  void set_color_at(int slot, Rgb color);
  void set_hsv_at(int slot, Hsv hsv);
  // Both forms taken as given; a grey RGB keeps the slot's previous hue, so a
  // colour dragged through grey does not lose its hue.
  void set_select_rgb_hsv(RgbHsv color);
  void set_back_color(RgbHsv color);
  // The brush code's form: the HSV from the RGB, then the grey rule above.
  void set_back_color(Rgb color) override;
  // The other slot without the grey rule / from HSV (the link step's setter).
  void set_back_rgb(Rgb color);
  void set_other_hsv(Hsv hsv);
  // 0 or 1; anything else changes nothing. Listeners and plug-ins are told
  // even when the slot already was current.
  void set_color_index(int slot);
  // Tells listeners and plug-ins only when the flag changes.
  void set_transparent(bool on);
  void set_transparent_color(bool on) override { set_transparent(on); }
  // Tells only on a change, but always ends transparent-colour mode.
  void set_layer_mask_color(uint8_t grey) override;

  // The link and which HSV components follow it. Turning it on (or off)
  // stores the current differences current − other.
  void set_link(bool on);
  bool get_link() const { return link_; }
  bool link_h = true, link_s = true, link_v = true;
  int link_dh() const { return link_dh_; }
  int link_ds() const { return link_ds_; }
  int link_dv() const { return link_dv_; }

  // The HSV colour pickers alive now: each appends itself when it is made and
  // removes itself when it is destroyed, so a style switch can rebuild them
  // all. Not owned.
  std::vector<c_hsv_holder*> hsv_controls;

  // Rebuilds the gradient, tells the listeners and plug-ins of the slot's
  // change and ends transparent-colour mode.
  void notify(int slot);

private:
  void store(int slot, RgbHsv color) { colors_[slot] = color; }
  void link_step();
  void rebuild_gradient();
  void keep_hue_if_grey(RgbHsv& color, int slot) const;

  std::vector<ColorListener*> listeners_;
  RgbHsv colors_[2];
  int color_index_ = 0;
  bool transparent_ = false;
  bool link_ = false;
  int link_dh_ = 0, link_ds_ = 0, link_dv_ = 0;
  uint8_t layer_mask_color_ = 255;
  c_mix_table gradient_{};
};

// The registered colour manager when it is the application's, else null.
ColorMgr* get_app_color_mgr();

// The system button-face colour the colour widgets paint with; filled by the
// colour manager's constructor.
struct c_button_face_color {
  int r = 0, g = 0, b = 0;
};
extern c_button_face_color button_face_color;

// Flips the picker style (tool parameter 30306) and rebuilds every live
// holder in it; nothing without a colour manager.
void toggle_hsv_control_style();

// Each does nothing without a colour manager.
void set_select_color_if_any(Rgb color);
// Selects the other slot.
void toggle_color_index();
// Slot 1 white, then slot 0 black and current, each through the link step.
void reset_default_colors();

// A VCL colour value (system colours resolved) as RGB.
Rgb rgb_from_tcolor(int32_t color);
// Packed 0x00BBGGRR → (77·r + 150·g + 29·b) >> 8.
int rgb_to_gray(uint32_t color);

}  // namespace paint
