// The per-channel blend-mode functions B(d, s) of both kernel families, in their
// plain integer form: d is the destination (lower) channel, s the source
// (upper) channel, both 0 … 255. These are the reference the fast kernels are
// tested against; they are written as the formulas read, not for speed.
#pragma once

#include <algorithm>
#include <cstdint>

#include "raster/blend/blend_key.h"

namespace paint {

// x / 255 rounded down, for 0 <= x <= 65025.
constexpr int div255(int x) { return (x * 257 + 255) >> 16; }

namespace blend_mode {

constexpr int normal(int, int s) { return s; }
constexpr int lddg(int d, int s) { return std::min(d + s, 255); }  // linear dodge
constexpr int sub(int d, int s) { return std::max(d - s, 0); }     // subtract
constexpr int mul(int d, int s) { return div255(d * s); }          // multiply
constexpr int scrn(int d, int s) { return 255 - div255((255 - d) * (255 - s)); }  // screen
// overlay: d < 128 ? div255(2ds) : 255 - div255(2(255 - d)(255 - s))
constexpr int over(int d, int s) {
  return d < 128 ? div255(2 * d * s) : 255 - div255(2 * (255 - d) * (255 - s));
}
// hard light: overlay with the test on s
constexpr int hlit(int d, int s) {
  return s < 128 ? div255(2 * d * s) : 255 - div255(2 * (255 - d) * (255 - s));
}
// vivid light: s >= 128: d < 510 - 2s ? 255d / (510 - 2s) : 255
//              s <  128: d > 255 - 2s ? 255(d + 2s - 255) / 2s : 0
constexpr int vlit(int d, int s) {
  if (s >= 128) return d < 510 - 2 * s ? 255 * d / (510 - 2 * s) : 255;
  return d > 255 - 2 * s ? 255 * (d + 2 * s - 255) / (2 * s) : 0;
}
// linear light: d + 2s - 255 limited to 0 … 255
constexpr int llit(int d, int s) { return std::clamp(d + 2 * s - 255, 0, 255); }
// pin light: s >= 128 ? max(d, 2s - 255) : min(d, 2s)
constexpr int plit(int d, int s) { return s >= 128 ? std::max(d, 2 * s - 255) : std::min(d, 2 * s); }
// colour dodge: min(255, 256d / (256 - s))
constexpr int div(int d, int s) { return std::min(255, 256 * d / (256 - s)); }
// colour burn: d + s < 255 ? 0 : s > 0 ? 255 - 255(255 - d) / s : 255
constexpr int idiv(int d, int s) {
  if (d + s < 255) return 0;
  return s > 0 ? 255 - 255 * (255 - d) / s : 255;
}
// linear burn: d + s >= 255 ? d + s - 255 : 0
constexpr int lbrn(int d, int s) { return d + s >= 255 ? d + s - 255 : 0; }
constexpr int dark(int d, int s) { return std::min(d, s); }
constexpr int lite(int d, int s) { return std::max(d, s); }
constexpr int diff(int d, int s) { return d > s ? d - s : s - d; }
// exclusion: div255((255 - s)d + (255 - d)s)
constexpr int smud(int d, int s) { return div255((255 - s) * d + (255 - d) * s); }

// Colour ("colr"), the one non-separable mode: the source's hue and saturation
// with the destination's luminosity. Pixels are B, G, R; out receives B, G, R.
void colr(const uint8_t* d, const uint8_t* s, int out[3]);

// The same for n pixels of four bytes (B, G, R, and one not read) in a loop
// that vectorises: exact integers and one float quotient a pixel decide every
// pixel whose truncation they can, the others go through colr's doubles step
// for step, so the results are colr's. out gets n pixels B, G, R, 0; it may
// not overlap d or s.
void colr_pixels(const uint8_t* d, const uint8_t* s, uint8_t* out, int n);

// colr_pixels in one of the forms it chooses between: 0 the baseline, 1 the
// AVX2 form, 2 the AVX-512 form, 3 the AVX-512 form with byte dot products.
// False, with nothing written, for a form the processor cannot run.
bool colr_pixels_in_form(int form, const uint8_t* d, const uint8_t* s, uint8_t* out, int n);

}  // namespace blend_mode

// A separable mode function by key; null for "colr", "norm", "qass" and keys
// outside the table.
using blend_mode_fn = int (*)(int d, int s);
blend_mode_fn blend_mode_by_key(uint32_t key);

// True for the keys that have a kernel in both families ("norm" included,
// "qass" not: that key is only a marker for a plug-in mode).
bool is_builtin_blend_key(uint32_t key);

}  // namespace paint
