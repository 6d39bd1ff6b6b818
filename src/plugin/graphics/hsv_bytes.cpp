/*
 * Turns one packed HSV colour into three RGB bytes with integer arithmetic only, the grey case
 * first.
 */
#include "plugin/graphics/hsv_bytes.h"

namespace kvplus {

uint8_t* hsv_to_rgb_bytes(uint8_t* out, int hue, uint32_t sv) {
  const uint32_t s = sv & 255, v = (sv >> 8) & 255;
  if (s == 0) {
    out[0] = out[1] = out[2] = uint8_t(v);
    return out;
  }
  // Hue 90 gives 98408 / 256 = 384, and & 255 leaves f = 128; with s = 128 and v = 200, sector 1
  // writes 149, 200, 99.
  const uint32_t f = uint32_t((hue * 1092 + 128) / 256) & 255;
  const uint8_t t = uint8_t(v * uint8_t(255 - ((255 - f) * s >> 8)) >> 8);
  const uint8_t p = uint8_t(v * (255 - s) >> 8);
  const uint8_t q = uint8_t(v * uint8_t(255 - s * f / 256) >> 8);
  const uint8_t vv = uint8_t(v);
  uint8_t r, g, b;
  switch (hue / 60) {
    case 0: r = vv, g = t, b = p; break;
    case 1: r = q, g = vv, b = p; break;
    case 2: r = p, g = vv, b = t; break;
    case 3: r = p, g = q, b = vv; break;
    case 4: r = t, g = p, b = vv; break;
    case 5: r = vv, g = p, b = q; break;
    default: r = g = b = uint8_t(sv >> 24); break;
  }
  out[0] = r;
  out[1] = g;
  out[2] = b;
  return out;
}

}  // namespace kvplus
