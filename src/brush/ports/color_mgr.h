// What the brush engine, the fills and the tools read and set of the
// application's colour manager.
//
// The colour manager belongs to the application shell; the brush code only sees
// this interface. The application registers its manager in the process-wide
// services as a c_color_mgr (services.add<c_color_mgr>(...)); the free
// functions below answer from it, or with the values the brush code uses when
// no manager exists (tests, start-up).
// Filled in the program by ColorMgr (app/services/color_mgr.h), added by
// c_app0::create_services (app/paint_app.cpp).
#pragma once

#include <cstdint>

#include "base/math/color.h"

namespace paint {

// The 256-step gradient from the other colour slot to the current one, red,
// green, blue as 16-bit components (8-bit value × 256). Entry i =
// (other × (256 − i) + current × i) / 256 per component, truncated. The manager
// rebuilds it whenever either colour changes.
struct c_mix_table {
  c_rgb entry[256];

  void build(Rgb other, Rgb current);
};

class c_color_mgr {
public:
  virtual ~c_color_mgr() = default;

  // The colour of the current slot and of the other slot.
  virtual Rgb get_select_color() const = 0;
  virtual Rgb get_back_color() const = 0;
  // The setters change the current slot's colour, the other slot's colour, the
  // transparent-colour flag and the layer-mask grey, and tell the colour
  // listeners. A manager that only answers (as the tests' do) may leave them out.
  virtual void set_select_color(Rgb /*color*/) {}
  virtual void set_back_color(Rgb /*color*/) {}
  virtual void set_transparent_color(bool /*on*/) {}
  virtual void set_layer_mask_color(uint8_t /*grey*/) {}
  // Set while the transparent colour is the drawing colour.
  virtual bool is_transparent_color() const = 0;
  // The grey painted into layer masks, 0 … 255.
  virtual uint8_t get_layer_mask_color() const = 0;
  virtual const c_mix_table& get_mix_table() const = 0;
};

// The registered manager, or null.
c_color_mgr* get_color_mgr();

// Without a manager: black, black, false, 255 and a table of black. The grey
// edition answers the colours and the table entries as grey: the blue
// component in all three (the manager itself keeps full colours).
Rgb get_select_color();
Rgb get_back_color();
// The two colours the user chose, as the manager keeps them (black without a
// manager): what code that sets a colour for a while saves and puts back. The
// grey edition's readings above would give the user back a grey.
Rgb manager_select_color();
Rgb manager_back_color();
// Nothing without a manager.
void set_select_color(Rgb color);
void set_back_color(Rgb color);
void set_transparent_color(bool on);
void set_layer_mask_color(uint8_t grey);
bool is_transparent_color();
uint8_t get_layer_mask_color();
const c_mix_table& get_mix_table();

}  // namespace paint
