// Process-wide mode flags of the application. The application adds one
// c_mode_flags to the services at start-up; without it the program shows its
// Japanese texts.
// Added in the program by publish_app (app/paint_app.cpp).
#pragma once

#include <cstdint>

namespace paint {

struct c_mode_flags {
  uint8_t ui_language_english = 0;  // set: English texts; clear: Japanese texts
  uint8_t layer_mask_paint_mode = 0;  // set: strokes edit the current layer's mask
};

// The flags among the services, or null.
c_mode_flags* get_mode_flags();
// Whether English texts are chosen; false without flags.
bool ui_language_english();
// Whether strokes paint on the current layer's mask; false without flags.
bool layer_mask_paint_mode();

}  // namespace paint
