#include "base/math/color.h"

namespace paint {

namespace {

// Only a hue within one turn has a sector. Anything else (a script may pass
// any int) is decided before a product of the hue is formed, which for a
// large hue would overflow.
bool hue_in_turn(std::int32_t h) { return h >= 0 && h < 360; }

}  // namespace

c_rgb color_to_rgb16(std::uint32_t color) {
  return c_rgb(static_cast<std::uint16_t>((color & 0xFF) << 8),
               static_cast<std::uint16_t>(((color >> 8) & 0xFF) << 8),
               static_cast<std::uint16_t>(((color >> 16) & 0xFF) << 8));
}

Hsv rgb_to_hsv(Rgb c) {
  int r = c.r, g = c.g, b = c.b;
  int mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
  int mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  int d = mx - mn;
  int s = d > 0 ? d * 255 / mx : 0;
  int h = 0;
  if (s > 0) {
    if (mx == g) {
      h = (b - r) * 60 / d + 120;
    } else if (mx == b) {
      h = (r - g) * 60 / d + 240;
    } else {
      h = (g - b) * 60 / d;
      if (g < b) h += 360;
    }
  }
  if (h == 360) h = 0;
  return Hsv(h, static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(mx));
}

Rgb hsv_to_rgb_exact(Hsv c) {
  std::int32_t h = c.h, s = c.s, v = c.v;
  if (s == 0) return Rgb(c.v, c.v, c.v);
  if (!hue_in_turn(h)) return Rgb(0, 0, 0);
  std::int32_t f = (h * 6) % 360;
  std::int32_t p = (255 - s) * v / 255;
  std::int32_t q = ((65280 - (s * f * 256) / 360) * v / 255) >> 8;
  std::int32_t t = ((65280 - (s * (360 - f) * 256) / 360) * v / 255) >> 8;
  auto u8 = [](std::int32_t x) { return static_cast<std::uint8_t>(x); };
  switch (h / 60) {
    case 0: return Rgb(u8(v), u8(t), u8(p));
    case 1: return Rgb(u8(q), u8(v), u8(p));
    case 2: return Rgb(u8(p), u8(v), u8(t));
    case 3: return Rgb(u8(p), u8(q), u8(v));
    case 4: return Rgb(u8(t), u8(p), u8(v));
    case 5: return Rgb(u8(v), u8(p), u8(q));
    default: return Rgb(0, 0, 0);  // no sector: the hue scales draw 360 as black
  }
}

// f is the position within the 60° sector on a 0 … 255 scale (1092 / 256 ≈ 256 / 60).
Rgb hsv_to_rgb(std::int32_t h, std::int32_t s, std::int32_t v) {
  auto u8 = [](std::int32_t x) { return static_cast<std::uint8_t>(x); };
  if (s == 0) return Rgb(u8(v), u8(v), u8(v));
  if (!hue_in_turn(h)) return Rgb(0, 0, 0);
  std::int32_t f = ((h * 1092 + 128) >> 8) % 256;
  std::int32_t p = ((255 - s) * v) >> 8;
  std::int32_t t = (v * (255 - ((s * (255 - f)) >> 8))) >> 8;
  std::int32_t q = ((255 - s * f / 256) * v) >> 8;
  switch (h / 60) {
    case 0: return Rgb(u8(v), u8(t), u8(p));
    case 1: return Rgb(u8(q), u8(v), u8(p));
    case 2: return Rgb(u8(p), u8(v), u8(t));
    case 3: return Rgb(u8(p), u8(q), u8(v));
    case 4: return Rgb(u8(t), u8(p), u8(v));
    case 5: return Rgb(u8(v), u8(p), u8(q));
    default: return Rgb(0, 0, 0);
  }
}

}  // namespace paint
