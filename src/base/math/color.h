// Colour values and the integer conversion between RGB and HSV.
#pragma once

#include <cstdint>

// Three 8-bit components, passed by value.
struct Rgb {
  std::uint8_t r, g, b;
  Rgb() : r(0), g(0), b(0) {}
  Rgb(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_) : r(r_), g(g_), b(b_) {}
};

// Hue in degrees 0 … 359, saturation and value 0 … 255.
struct Hsv {
  std::int32_t h;
  std::uint8_t s, v;
  Hsv() : h(0), s(0), v(0) {}
  Hsv(std::int32_t h_, std::uint8_t s_, std::uint8_t v_) : h(h_), s(s_), v(v_) {}
};

// One colour kept in both forms (a colour slot of the colour manager).
struct RgbHsv {
  Rgb rgb;
  Hsv hsv;
  RgbHsv() : rgb(0, 0, 0), hsv(0, 0, 0) {}
};

namespace paint {

// 16 bits per component, as the brush engine computes dab colours.
struct c_rgb {
  std::uint16_t r, g, b;
  c_rgb() : r(0), g(0), b(0) {}
  c_rgb(std::uint16_t r_, std::uint16_t g_, std::uint16_t b_) : r(r_), g(g_), b(b_) {}
};

// From a colour value laid out 0x00BBGGRR: each byte × 256 (255 gives 65280).
c_rgb color_to_rgb16(std::uint32_t color);

// Integer conversions, divisions truncating toward zero. hsv_to_rgb_exact
// expects h in 0 … 359, which every producer of an Hsv but a script keeps; any
// other hue (360 or more, or below 0, however far) with saturation above 0
// gives black.
Hsv rgb_to_hsv(Rgb c);
Rgb hsv_to_rgb_exact(Hsv c);

// The colour manager's faster 8-bit conversion (the hue/saturation filter uses
// it too), all integer with truncating shifts, so it may differ from
// hsv_to_rgb_exact by a step. h in 0 … 359; any other hue with saturation
// above 0 gives black.
Rgb hsv_to_rgb(std::int32_t h, std::int32_t s, std::int32_t v);

}  // namespace paint
