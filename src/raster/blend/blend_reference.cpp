/*
 * Blends 4-byte pixels one at a time in integer arithmetic. Both loops take a mode's three colour
 * values from mode_values, then weight them by alpha. One reads a separate alpha run and leaves
 * the destination's fourth byte alone; the other looks up both pixels' own alphas and writes a new
 * one.
 */
#include "raster/blend/blend_reference.h"

#include "raster/blend/blend_key.h"
#include "raster/blend/blend_modes.h"

namespace paint {

namespace {

// B for the three colour channels of one pixel; false for a key outside the table.
bool mode_values(uint32_t key, const uint8_t* d, const uint8_t* s, int out[3]) {
  // This mode needs all three channels at once, so it bypasses the per-channel function.
  if (key == blend_keys::colr) {
    blend_mode::colr(d, s, out);
    return true;
  }
  blend_mode_fn f = key == blend_keys::norm || key == blend_keys::qass ? blend_mode::normal
                                                                       : blend_mode_by_key(key);
  if (!f) return false;
  for (int c = 0; c < 3; ++c) out[c] = f(d[c], s[c]);
  return true;
}

}  // namespace

void blend_layer_run_reference(uint32_t key, uint8_t* dst, const uint8_t* src, const uint8_t* alpha,
                               int alpha_stride, int count) {
  for (int i = 0; i < count; ++i) {
    uint8_t* d = dst + 4 * i;
    const uint8_t* s = src + 4 * i;
    const int a = alpha[i * alpha_stride];
    int m[3];
    // An unknown key fails on the first pixel, before anything is written.
    if (!mode_values(key, d, s, m)) return;
    for (int c = 0; c < 3; ++c) d[c] = uint8_t(div255(a * m[c] + d[c] * (255 - a)));
  }
}

void blend_run_reference(uint32_t key, uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,
                         const uint8_t* dst_table, const uint8_t* src_table) {
  if (!is_builtin_blend_key(key)) key = blend_keys::norm;
  for (int i = 0; i < count; ++i) {
    const uint8_t* d = dst + 4 * i;
    const uint8_t* s = src + 4 * i;
    uint8_t* o = out + 4 * i;
    const int a = dst_table[d[3]], b = src_table[s[3]];
    // Besides keeping the colour, this avoids dividing by zero: with a = 0 too, l would be 0.
    if (b == 0) {
      o[0] = d[0], o[1] = d[1], o[2] = d[2], o[3] = uint8_t(a);
      continue;
    }
    int m[3];
    mode_values(key, d, s, m);
    const int l = 255 * a + 255 * b - a * b;
    int c3[3];
    // The weights ab, b(255 − a) and 255a − ab sum to l; with a = 0, b = 128, l is 32640 and the
    // result is s.
    for (int c = 0; c < 3; ++c) c3[c] = (b * (a * m[c] + (255 - a) * s[c]) + d[c] * (255 * a - a * b)) / l;
    for (int c = 0; c < 3; ++c) o[c] = uint8_t(c3[c]);
    o[3] = uint8_t(div255(l));
  }
}

}  // namespace paint
