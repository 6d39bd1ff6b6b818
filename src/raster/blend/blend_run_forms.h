// Internal to the compositing run (blend_run.h): the per-pixel form that
// blend_run.cpp runs and its AVX2 and AVX-512 forms (blend_run_avx2.cpp,
// blend_run_avx512.cpp) end their runs with, and those forms, which
// blend_run.cpp chooses among. The pixel size is a parameter here, not the
// build's: the fast forms serve 4-byte pixels only, so their files do not
// depend on the pixel format and are compiled once for every edition.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "base/cpu_targets.h"
#include "raster/blend/blend_fast_modes.h"
#include "raster/blend/blend_modes.h"

namespace paint::blend_forms {

// A pixel of Bpp bytes (colour bytes, three or the grey alone, then alpha) as
// one word, the first byte lowest.
template <int Bpp>
KV_ALWAYS_INLINE uint32_t load_pixel(const uint8_t* p) {
  uint32_t w = 0;
  std::memcpy(&w, p, Bpp);
  return w;
}

struct given_values {};  // a mode whose B is filled in by its own step

// Whole pixels, each in 32-bit lanes. With P = ab, Q = b(255 − a) and
// R = a(255 − b),
//   b (a B + (255 − a) s) + d (255a − ab) = P B + Q s + R d,  and  P + Q + R = l,
// so each colour is the weighted mean v = (P B + Q s + R d) / l, and ⌊v⌋ is
// wanted; the numerator is at most 255 l < 2^24. Both alphas 0 (l = 0) keep
// the destination colour (weight R alone) with alpha 0. One reciprocal a
// pixel: 1 / l rounded, raised by 2^−20, times the numerator lands in
// [v, v + 3·10^−4) (three roundings of at most 2^−24 each), so truncated it
// is ⌊v⌋ or one above, which the integer product of it and l tells apart.
// The alphas come from the pixels, each multiplied by its opacity
// (⌊α o / 255⌋, the opacity table's entry), or, for other tables, from the
// arrays a and b already looked up. m holds B (unused by normal, where
// P B + Q s = 255 b s). Pixels of Bpp bytes, the last one alpha.
template <int Bpp, class Mode, bool Looked>
KV_ALWAYS_INLINE void comp_pixels(uint8_t* out, const uint8_t* dst, const uint8_t* src, const uint8_t* m,
                                  const uint8_t* a_looked, const uint8_t* b_looked, int n, int dst_opacity,
                                  int src_opacity) {
  constexpr bool normal = std::is_same_v<Mode, blend_fast::normal>;
  constexpr int colours = Bpp - 1;
  for (int i = 0; i < n; ++i) {
    const uint32_t dw = load_pixel<Bpp>(dst + Bpp * i), sw = load_pixel<Bpp>(src + Bpp * i);
    int32_t a, b;
    if constexpr (Looked) {
      a = a_looked[i], b = b_looked[i];
    } else {
      a = div255(int32_t(dw >> 8 * colours & 255) * dst_opacity);
      b = div255(int32_t(sw >> 8 * colours & 255) * src_opacity);
    }
    const int32_t p = a * b, q = b * (255 - a), l = 255 * (a + b) - p;
    const int32_t none = l == 0;
    const int32_t r = a * (255 - b) + none, divisor = l + none;
    const float reciprocal = 1.0f / float(divisor) * 1.00000095367431640625f;
    uint32_t o = uint32_t(div255(l)) << 8 * colours;
    for (int c = 0; c < colours; ++c) {
      const int32_t d = int32_t(dw >> 8 * c & 255), s = int32_t(sw >> 8 * c & 255);
      int32_t num;
      if constexpr (normal) {
        num = 255 * b * s + r * d;
      } else {
        const int32_t mode = m[Bpp * i + c];
        num = p * mode + q * s + r * d;
      }
      int32_t v = int32_t(float(num) * reciprocal);
      v -= v * divisor > num;
      o |= uint32_t(v) << 8 * c;
    }
    std::memcpy(out + Bpp * i, &o, Bpp);
  }
}

// What the AVX-512 forms take B from: m (given), or, for each separable mode
// (raster/blend/blend_modes.inc), the mode's own value found in their float
// lanes, some of them folded into the weights (m then goes unread).
enum class wide_mode {
  given,
#define KV_BLEND_MODE(name, text) name,
#include "raster/blend/blend_modes.inc"
};

#if KV_HAVE_AVX2
// The AVX-512 forms (colour pixels only), reached only after
// kv_cpu_has_avx512(): comp_pixels 16 pixels a step, its bytes packed with
// byte permutes where has_byte_permutes(), else with packs; and the colour
// mode composited in the steps that find its values, reached only where
// blend_mode::colr_has_byte_dot_products().
bool has_byte_permutes();
template <bool Normal, bool Looked, bool BytePermutes, wide_mode Mode = wide_mode::given>
void comp_pixels_wide(uint8_t* out, const uint8_t* dst, const uint8_t* src, const uint8_t* m,
                      const uint8_t* a_looked, const uint8_t* b_looked, int n, int dst_opacity, int src_opacity);
void colr_comp_fused(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count, int dst_opacity,
                     int src_opacity);

// The AVX2 form of normal (colour pixels only), reached only where
// has_avx2_fma().
bool has_avx2_fma();
template <bool Looked>
void comp_normal_avx2(uint8_t* out, const uint8_t* dst, const uint8_t* src, const uint8_t* a_looked,
                      const uint8_t* b_looked, int n, int dst_opacity, int src_opacity);
#endif

}  // namespace paint::blend_forms
