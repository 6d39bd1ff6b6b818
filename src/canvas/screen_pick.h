// Picking a colour from anywhere on the screen.
#pragma once

#include "base/math/color.h"

namespace paint {

// The screen pixel at (x, y), screen pixels; false where the screen cannot be
// read (an offscreen or compositing display, a failed grab), so that no caller
// takes a made-up black for a picked colour.
bool get_screen_pixel(int x, int y, Rgb* out);
// The current colour, resp. the other colour, := the screen pixel at (x, y);
// nothing changes where the screen cannot be read.
void pick_screen_color(int x, int y);
void pick_screen_back_color(int x, int y);

}  // namespace paint
