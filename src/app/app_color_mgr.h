// The application's colour manager as far as it stands: the current and the
// other colour (black and white at start), the transparent-colour flag, the
// layer-mask grey (255) and the mix table from the other colour to the current
// one, rebuilt whenever either changes. Slot switching, linked colours,
// listeners and the settings keys come with the full colour manager, which
// replaces this one.
#pragma once

#include "brush/color_mgr.h"

namespace paint {

class c_app_color_mgr : public c_color_mgr {
public:
  c_app_color_mgr();

  Rgb get_select_color() const override { return current_; }
  Rgb get_back_color() const override { return other_; }
  bool is_transparent_color() const override { return transparent_; }
  uint8_t get_layer_mask_color() const override { return layer_mask_color_; }
  const c_mix_table& get_mix_table() const override { return mix_; }

  void set_select_color(Rgb color) override;
  void set_back_color(Rgb color) override;
  void set_transparent_color(bool on) override { transparent_ = on; }
  void set_layer_mask_color(uint8_t grey) override { layer_mask_color_ = grey; }

private:
  Rgb current_;
  Rgb other_;
  bool transparent_ = false;
  uint8_t layer_mask_color_ = 255;
  c_mix_table mix_;
};

}  // namespace paint
