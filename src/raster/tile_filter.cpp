/*
 * Recolours one 64×64 block of four-byte pixels through lookup tables, by tone curves or by hue,
 * saturation and value. Tables start as the identity, so a caller fills in just the entries it
 * changes. Where a selection is given, its byte blends the recoloured pixel with the source one.
 */
#include "raster/tile_filter.h"

#include "base/color.h"

namespace paint {

namespace {

constexpr int tile_side = 64;

// f + (((u − f) × (255 − m) × 257 + 256) >> 16), the shift arithmetic.
inline uint8_t mix(int u, int f, int m) {
  // m is the weight of the filtered value f: 255 gives exactly f, 0 exactly u. With u = 200, f =
  // 100, m = 128 the shifted term is 49, so the result is 149.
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

void tone_curve_block(uint8_t* dst, const uint8_t* src, const c_tone_curve_tables& t,
                      c_selection_block sel) {
  for (int y = 0; y < tile_side; y++) {
    const uint8_t* s = src + y * tile_side * 4;
    uint8_t* d = dst + y * tile_side * 4;
    const uint8_t* m = sel.rows ? sel.rows + y * sel.stride : nullptr;
    for (int x = 0; x < tile_side; x++, s += 4, d += 4) {
      // The channel's own curve runs first and the master curve on its result; alpha skips the
      // master.
      const int b = t.master[t.blue[s[0]]];
      const int g = t.master[t.green[s[1]]];
      const int r = t.master[t.red[s[2]]];
      const int a = t.alpha[s[3]];
      if (!m) {
        d[0] = uint8_t(b);
        d[1] = uint8_t(g);
        d[2] = uint8_t(r);
        d[3] = uint8_t(a);
      } else {
        const int k = m[x];
        const uint8_t u0 = s[0], u1 = s[1], u2 = s[2], u3 = s[3];  // src may be dst
        d[0] = mix(u0, b, k);
        d[1] = mix(u1, g, k);
        d[2] = mix(u2, r, k);
        d[3] = mix(u3, a, k);
      }
    }
  }
}

void hsv_block(uint8_t* dst, const uint8_t* src, const c_hsv_tables& t, c_selection_block sel) {
  for (int y = 0; y < tile_side; y++) {
    const uint8_t* s = src + y * tile_side * 4;
    uint8_t* d = dst + y * tile_side * 4;
    const uint8_t* m = sel.rows ? sel.rows + y * sel.stride : nullptr;
    for (int x = 0; x < tile_side; x++, s += 4, d += 4) {
      const int k = m ? m[x] : 255;
      // An unselected pixel is not written, so dst keeps its bytes, as it does for alpha
      // everywhere in this function.
      if (k == 0) continue;
      const Hsv hsv = rgb_to_hsv(Rgb(s[2], s[1], s[0]));
      // The hue table has 360 entries, so hsv.h must stay within 0 … 359.
      const Rgb c = hsv_to_rgb(t.hue[hsv.h], t.saturation[hsv.s], t.value[hsv.v]);
      if (!m) {
        d[0] = c.b;
        d[1] = c.g;
        d[2] = c.r;
      } else {
        const uint8_t u0 = s[0], u1 = s[1], u2 = s[2];
        d[0] = mix(u0, c.b, k);
        d[1] = mix(u1, c.g, k);
        d[2] = mix(u2, c.r, k);
      }
    }
  }
}

}  // namespace paint
