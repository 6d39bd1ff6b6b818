#include "brush/ports/color_mgr.h"

#include "base/services.h"
#include "raster/pixel_format.h"

namespace paint {

void c_mix_table::build(Rgb other, Rgb current) {
  for (uint32_t i = 0; i < 256; ++i) {
    auto mix = [i](uint32_t o, uint32_t c) {
      return static_cast<uint16_t>((o * 256 * (256 - i) + c * 256 * i) / 256);
    };
    entry[i] = c_rgb(mix(other.r, current.r), mix(other.g, current.g), mix(other.b, current.b));
  }
}

c_color_mgr* get_color_mgr() {
  c_services* s = get_services();
  return s ? s->find<c_color_mgr>() : nullptr;
}

namespace {

// The colour a layer pixel can hold: the grey edition paints the blue
// component as its grey, kept as B = G = R so every per-component step of the
// engine works on the grey alike.
Rgb layer_colour(Rgb c) {
  if constexpr (pixel_format::colours == 1) return Rgb(c.b, c.b, c.b);
  return c;
}

}  // namespace

Rgb get_select_color() {
  c_color_mgr* m = get_color_mgr();
  return layer_colour(m ? m->get_select_color() : Rgb());
}

void set_select_color(Rgb color) {
  if (c_color_mgr* m = get_color_mgr()) m->set_select_color(color);
}

void set_back_color(Rgb color) {
  if (c_color_mgr* m = get_color_mgr()) m->set_back_color(color);
}

void set_transparent_color(bool on) {
  if (c_color_mgr* m = get_color_mgr()) m->set_transparent_color(on);
}

void set_layer_mask_color(uint8_t grey) {
  if (c_color_mgr* m = get_color_mgr()) m->set_layer_mask_color(grey);
}

Rgb get_back_color() {
  c_color_mgr* m = get_color_mgr();
  return layer_colour(m ? m->get_back_color() : Rgb());
}

Rgb manager_select_color() {
  c_color_mgr* m = get_color_mgr();
  return m ? m->get_select_color() : Rgb();
}

Rgb manager_back_color() {
  c_color_mgr* m = get_color_mgr();
  return m ? m->get_back_color() : Rgb();
}

bool is_transparent_color() {
  c_color_mgr* m = get_color_mgr();
  return m && m->is_transparent_color();
}

uint8_t get_layer_mask_color() {
  c_color_mgr* m = get_color_mgr();
  return m ? m->get_layer_mask_color() : 255;
}

const c_mix_table& get_mix_table() {
  static const c_mix_table black{};
  c_color_mgr* m = get_color_mgr();
  if (!m) return black;
  if constexpr (pixel_format::colours == 1) {
    // The grey edition takes each entry's blue word as its grey.
    thread_local c_mix_table grey;
    const c_mix_table& t = m->get_mix_table();
    for (int i = 0; i < 256; ++i) grey.entry[i] = c_rgb(t.entry[i].b, t.entry[i].b, t.entry[i].b);
    return grey;
  }
  return m->get_mix_table();
}

}  // namespace paint
