/*
 * Keeps two colour slots, each in RGB and HSV together, and spreads every change to listeners,
 * plug-ins and the gradient between them. A setter converts the missing form, stores the slot, may
 * move the other slot through the link, and then calls notify. The slots are read from the
 * settings on construction and written back on destruction, so the settings file must be available
 * at both times.
 */
#include "app/services/color_mgr.h"

#include <algorithm>
#include <string>

#include "base/settings/config_file.h"
#include "base/settings/param_registry.h"
#include "base/settings/tool_params.h"
#include "picture/ports/plugin_notify.h"
#include "platform/gui/vcl/graphics.h"

namespace paint {

c_button_face_color button_face_color;

namespace {

RgbHsv from_rgb(Rgb rgb) {
  RgbHsv c;
  c.rgb = rgb;
  c.hsv = rgb_to_hsv(rgb);
  return c;
}

RgbHsv from_hsv(Hsv hsv) {
  RgbHsv c;
  c.hsv = hsv;
  c.rgb = hsv_to_rgb_exact(hsv);
  return c;
}

// Gives keys such as "color[0].h", shared by loading and storing.
std::string slot_key(int slot, const char* part) { return "color[" + std::to_string(slot) + "]." + part; }

// The hue is brought into 0 … 359, since every conversion indexes its sector
// by it; saturation and value are held to the bytes they are kept in.
Hsv read_hsv(const c_config_file* config, int slot, Hsv def) {
  // The remainder keeps the sign of a negative hue, hence the correction below: -30 becomes 330,
  // and 725 becomes 5.
  int h = config_get_int(config, slot_key(slot, "h"), def.h) % 360;
  if (h < 0) h += 360;
  return Hsv(h, uint8_t(config_get_int_in(config, slot_key(slot, "s"), def.s, 0, 255)),
             uint8_t(config_get_int_in(config, slot_key(slot, "v"), def.v, 0, 255)));
}

}  // namespace

ColorMgr::ColorMgr() {
  const Rgb face = rgb_from_tcolor(clBtnFace);
  button_face_color = {face.r, face.g, face.b};

  const c_config_file* config = get_config_file();
  // Without stored values slot 0 starts black and slot 1 white.
  colors_[0] = from_hsv(read_hsv(config, 0, Hsv(0, 0, 0)));
  colors_[1] = from_hsv(read_hsv(config, 1, Hsv(0, 0, 255)));
  color_index_ = std::clamp(config_get_int(config, "color_index", 0), 0, 1);
  layer_mask_color_ = uint8_t(config_get_int_in(config, "layer_mask_color", 255, 0, 255));
  // No listener can have registered yet; this builds the first gradient from both loaded slots and
  // tells the plug-ins.
  notify(1);
}

ColorMgr::~ColorMgr() {
  c_config_file* config = get_config_file();
  // Only the HSV form is stored, and RGB is computed from it on loading. This also preserves the
  // hue of a grey, which RGB cannot express.
  for (int slot = 0; slot < 2; ++slot) {
    config_set_int(config, slot_key(slot, "h"), colors_[slot].hsv.h);
    config_set_int(config, slot_key(slot, "s"), colors_[slot].hsv.s);
    config_set_int(config, slot_key(slot, "v"), colors_[slot].hsv.v);
  }
  config_set_int(config, "color_index", color_index_);
  config_set_int(config, "layer_mask_color", layer_mask_color_);
}

void ColorMgr::add_listener(ColorListener* listener) { listeners_.push_back(listener); }

void ColorMgr::remove_listener(ColorListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void ColorMgr::set_select_color(Rgb color) {
  // The link step comes before the notice, so both slots already hold their new colours when
  // listeners hear of the current one. The other slot's own notice goes out first.
  store(color_index_, from_rgb(color));
  link_step();
  notify(color_index_);
}

void ColorMgr::set_select_hsv(Hsv hsv) {
  store(color_index_, from_hsv(hsv));
  link_step();
  notify(color_index_);
}

void ColorMgr::set_color_at(int slot, Rgb color) {
  store(slot, from_rgb(color));
  if (slot == color_index_) link_step();
  notify(slot);
}

void ColorMgr::set_hsv_at(int slot, Hsv hsv) {
  store(slot, from_hsv(hsv));
  if (slot == color_index_) link_step();
  notify(slot);
}

void ColorMgr::keep_hue_if_grey(RgbHsv& color, int slot) const {
  // Must run before the slot is stored, since it reads the hue the slot still holds.
  if (color.rgb.r == color.rgb.g && color.rgb.g == color.rgb.b) color.hsv.h = colors_[slot].hsv.h;
}

// Unlike set_select_color, this runs no link step, so the other slot stays as it is.
void ColorMgr::set_select_rgb_hsv(RgbHsv color) {
  keep_hue_if_grey(color, color_index_);
  store(color_index_, color);
  notify(color_index_);
}

void ColorMgr::set_back_color(RgbHsv color) {
  const int other = 1 - color_index_;
  keep_hue_if_grey(color, other);
  store(other, color);
  notify(other);
}

void ColorMgr::set_back_color(Rgb color) { set_back_color(from_rgb(color)); }

void ColorMgr::set_back_rgb(Rgb color) {
  store(1 - color_index_, from_rgb(color));
  notify(1 - color_index_);
}

void ColorMgr::set_other_hsv(Hsv hsv) {
  store(1 - color_index_, from_hsv(hsv));
  notify(1 - color_index_);
}

// Places the other slot at the stored distance from the current one. With a hue distance of 50, a
// current hue of 30 gives -20, wrapped to 340. Saturation and value stop at 0 and 255 instead, but
// the distances themselves are unchanged, so the offset returns when the current colour moves
// back. A component whose flag is off keeps its old value.
void ColorMgr::link_step() {
  if (!link_) return;
  const Hsv now = colors_[color_index_].hsv;
  const Hsv old = colors_[1 - color_index_].hsv;
  int h = old.h;
  if (link_h) {
    h = now.h - link_dh_;
    while (h < 0) h += 360;
    while (h >= 360) h -= 360;
  }
  const int s = link_s ? std::clamp(now.s - link_ds_, 0, 255) : old.s;
  const int v = link_v ? std::clamp(now.v - link_dv_, 0, 255) : old.v;
  // This setter runs no link step of its own, so the two slots cannot drive each other in a loop.
  set_other_hsv(Hsv(h, uint8_t(s), uint8_t(v)));
}

void ColorMgr::set_color_index(int slot) {
  if (slot < 0 || slot > 1) return;
  // The distances are current minus other, so they change sign when the slots swap roles: 50
  // becomes -50.
  if (slot != color_index_) {
    link_dh_ = -link_dh_;
    link_ds_ = -link_ds_;
    link_dv_ = -link_dv_;
  }
  color_index_ = slot;
  // The gradient runs towards the current colour, so it turns with the slots.
  rebuild_gradient();
  for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->color_index_changed(colors_[slot], slot);
  notify_plugins_color_state_changed(1);
}

void ColorMgr::set_transparent(bool on) {
  // notify calls this after each colour change, so an unchanged flag must send nothing.
  if (on == transparent_) return;
  transparent_ = on;
  for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->transparent_changed();
  notify_plugins_color_state_changed(2);
}

void ColorMgr::set_layer_mask_color(uint8_t grey) {
  if (grey != layer_mask_color_) {
    layer_mask_color_ = grey;
    for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->layer_mask_color_changed();
    notify_plugins_color_state_changed(3);
  }
  set_transparent(false);
}

void ColorMgr::set_link(bool on) {
  link_ = on;
  const Hsv now = colors_[color_index_].hsv;
  const Hsv other = colors_[1 - color_index_].hsv;
  // The plain difference, which may be negative; link_step does the wrapping when it applies it.
  link_dh_ = now.h - other.h;
  link_ds_ = now.s - other.s;
  link_dv_ = now.v - other.v;
}

void ColorMgr::rebuild_gradient() { gradient_.build(colors_[1 - color_index_].rgb, colors_[color_index_].rgb); }

void ColorMgr::notify(int slot) {
  rebuild_gradient();
  // A listener may register or leave while it is told: the size is read anew.
  for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->color_changed(colors_[slot], slot);
  notify_plugins_color_changed(slot);
  set_transparent(false);
}

ColorMgr* get_app_color_mgr() { return dynamic_cast<ColorMgr*>(get_color_mgr()); }

void set_select_color_if_any(Rgb color) {
  if (ColorMgr* m = get_app_color_mgr()) m->set_select_color(color);
}

void toggle_color_index() {
  if (ColorMgr* m = get_app_color_mgr()) m->set_color_index(m->get_color_index() == 1 ? 0 : m->get_color_index() + 1);
}

void toggle_hsv_control_style() {
  ColorMgr* m = get_app_color_mgr();
  if (!m) return;
  // When the parameter is not registered the style is still applied to the pickers, only not kept.
  const int style = (get_param_int(30306) + 1) % 2;
  if (c_param_registry* r = get_param_registry(); r && r->find_i_param(30306)) r->set_param_double(30306, style);
  // Walks a copy, because pickers add and remove themselves in this list and a rebuild may change
  // it.
  for (c_hsv_holder* h : std::vector(m->hsv_controls)) h->RebuildControl(style);
}

void reset_default_colors() {
  ColorMgr* m = get_app_color_mgr();
  if (!m) return;
  m->set_color_index(1);
  m->set_select_color(Rgb(255, 255, 255));
  m->set_color_index(0);
  m->set_select_color(Rgb(0, 0, 0));
}

Rgb rgb_from_tcolor(int32_t color) {
  // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
  const uint32_t c = uint32_t(ColorToRGB(color));
  return Rgb(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16));
}

int rgb_to_gray(uint32_t color) {
  const uint32_t r = color & 255, g = color >> 8 & 255, b = color >> 16 & 255;
  // The weights add up to 256, so white stays 255 and the result fits a byte; pure red gives 19635
  // >> 8 = 76.
  return int((77 * r + 150 * g + 29 * b) >> 8);
}

}  // namespace paint
