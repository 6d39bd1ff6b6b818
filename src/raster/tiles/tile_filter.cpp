#include "raster/tiles/tile_filter.h"

#include "base/math/color.h"
#include "raster/pixel_format.h"

namespace paint {

namespace {

constexpr int tile_side = 64;
constexpr int alpha_byte = pixel_format::alpha;

// f + (((u − f) × (255 − m) × 257 + 256) >> 16), the shift arithmetic.
inline uint8_t mix(int u, int f, int m) {
  return uint8_t(f + (((u - f) * (255 - m) * 257 + 256) >> 16));
}

}  // namespace

c_tone_curve_tables::c_tone_curve_tables() {
  for (int i = 0; i < 256; i++)
    master[i] = red[i] = green[i] = blue[i] = alpha[i] = uint8_t(i);
}

c_hsv_tables::c_hsv_tables() {
  for (int i = 0; i < 360; i++) hue[i] = i;
  for (int i = 0; i < 256; i++) saturation[i] = value[i] = uint8_t(i);
}

namespace {

// The filtered colour bytes of a pixel: B, G, R through their channel tables
// and the master; the grey edition's grey through the master alone (its tone
// curve has no channel curves).
inline void tone_colours(const uint8_t* s, const c_tone_curve_tables& t, int* f) {
  if constexpr (pixel_format::colours == 3) {
    f[0] = t.master[t.blue[s[0]]];
    f[1] = t.master[t.green[s[1]]];
    f[2] = t.master[t.red[s[2]]];
  } else {
    f[0] = t.master[s[0]];
  }
}

// The pixel through the tables in HSV: a grey g is taken as (g, g, g) and the
// third component of the result, its blue, is the new grey.
inline void hsv_colours(const uint8_t* s, const c_hsv_tables& t, int* f) {
  uint8_t p[4];
  pixel_format::to_bgra(p, s);
  const Hsv hsv = rgb_to_hsv(Rgb(p[2], p[1], p[0]));
  const Rgb c = hsv_to_rgb(t.hue[hsv.h], t.saturation[hsv.s], t.value[hsv.v]);
  f[0] = c.b;
  if constexpr (pixel_format::colours == 3) f[1] = c.g, f[2] = c.r;
}

}  // namespace

void tone_curve_block(uint8_t* dst, const uint8_t* src, const c_tone_curve_tables& t,
                      c_selection_block sel) {
  for (int y = 0; y < tile_side; y++) {
    const uint8_t* s = src + y * tile_side * pixel_bytes;
    uint8_t* d = dst + y * tile_side * pixel_bytes;
    const uint8_t* m = sel.rows ? sel.rows + y * sel.stride : nullptr;
    for (int x = 0; x < tile_side; x++, s += pixel_bytes, d += pixel_bytes) {
      int f[pixel_bytes];
      tone_colours(s, t, f);
      f[alpha_byte] = t.alpha[s[alpha_byte]];
      for (int c = 0; c < pixel_bytes; c++) d[c] = m ? mix(s[c], f[c], m[x]) : uint8_t(f[c]);  // src may be dst
    }
  }
}

void hsv_block(uint8_t* dst, const uint8_t* src, const c_hsv_tables& t, c_selection_block sel) {
  for (int y = 0; y < tile_side; y++) {
    const uint8_t* s = src + y * tile_side * pixel_bytes;
    uint8_t* d = dst + y * tile_side * pixel_bytes;
    const uint8_t* m = sel.rows ? sel.rows + y * sel.stride : nullptr;
    for (int x = 0; x < tile_side; x++, s += pixel_bytes, d += pixel_bytes) {
      const int k = m ? m[x] : 255;
      if (k == 0) continue;
      int f[pixel_bytes];
      hsv_colours(s, t, f);
      for (int c = 0; c < alpha_byte; c++) d[c] = m ? mix(s[c], f[c], k) : uint8_t(f[c]);
    }
  }
}

}  // namespace paint
