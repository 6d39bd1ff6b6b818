// Integer HSV to RGB for the colour controls.
#pragma once

#include <cstdint>

namespace kvplus {

// hue in degrees 0-359; sv: saturation in bits 0-7, value in bits 8-15.
// Writes red, green, blue into out and answers out. With s = 0 the grey v;
// otherwise, with f = ((hue × 1092 + 128) / 256) & 255 the place inside the
// 60-degree sector,
//   p = v (255 − s) >> 8,  q = v (255 − s f / 256) >> 8,
//   t = v (255 − ((255 − f) s >> 8)) >> 8,
// by sector 0 (v, t, p), 1 (q, v, p), 2 (p, v, t), 3 (p, q, v), 4 (t, p, v),
// 5 (v, p, q); a sector past 5 gives bits 24-31 of sv in all three bytes.
uint8_t* hsv_to_rgb_bytes(uint8_t* out, int hue, uint32_t sv);

}  // namespace kvplus
