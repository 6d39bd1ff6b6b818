// Small words the panels are drawn and captioned in, said once for all of them.
#pragma once

#include "base/math/color.h"
#include "base/dib/dib.h"
#include "picture/ports/mode_flags.h"
#include "platform/gui/vcl/graphics.h"

namespace paint::panel_terms {

// The caption in the interface's language.
inline const char* text(const char* english, const char* japanese) {
  return ui_language_english() ? english : japanese;
}

// A colour as the class library's TColor (0x00BBGGRR).
inline TColor tcolor(Rgb c) { return TColor(c.r | c.g << 8 | c.b << 16); }

// One pixel of a 24-bit picture, stored B, G, R.
inline void put(c_dib24& dib, int x, int y, Rgb c) {
  unsigned char* p = dib.get_ptr(x, y);
  p[0] = c.b;
  p[1] = c.g;
  p[2] = c.r;
}

}  // namespace paint::panel_terms
