#include "raster/blend_run.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "raster/blend_fast_modes.h"
#include "raster/blend_key.h"
#include "raster/blend_layer_run.h"
#include "raster/blend_modes.h"
#include "raster/colr_steps.h"
#include "raster/pixel_format.h"

namespace paint {

alignas(64) const uint8_t identity_table[256] = {
#define R16(b) b, b + 1, b + 2, b + 3, b + 4, b + 5, b + 6, b + 7, b + 8, b + 9, b + 10, b + 11, b + 12, b + 13, b + 14, b + 15
    R16(0), R16(16), R16(32), R16(48), R16(64), R16(80), R16(96), R16(112),
    R16(128), R16(144), R16(160), R16(176), R16(192), R16(208), R16(224), R16(240)
#undef R16
};

namespace {

constexpr int block_pixels = 256;
// The build's pixel: colour bytes (three, or the grey alone) then alpha.
constexpr int bpp = pixel_bytes, colours = pixel_format::colours;

// A pixel's bytes as one word, the first byte lowest.
KV_ALWAYS_INLINE uint32_t load_pixel(const uint8_t* p) {
  uint32_t w = 0;
  std::memcpy(&w, p, bpp);
  return w;
}

// An alpha table that is an opacity's (the identity is 255's) is applied as
// that multiply; −1 for any other table.
int table_opacity(const uint8_t* table) { return table == identity_table ? 255 : opacity_of_table(table); }

// B(d, s) over every byte of a block (the alpha bytes' values go unused).
template <class Mode>
KV_ALWAYS_INLINE void mode_bytes(uint8_t* m, const uint8_t* d, const uint8_t* s, int bytes) {
  for (int j = 0; j < bytes; ++j) m[j] = uint8_t(Mode::f(d[j], s[j]));
}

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
// P B + Q s = 255 b s).
template <class Mode, bool Looked>
KV_ALWAYS_INLINE void comp_pixels(uint8_t* out, const uint8_t* dst, const uint8_t* src, const uint8_t* m,
                                  const uint8_t* a_looked, const uint8_t* b_looked, int n, int dst_opacity,
                                  int src_opacity) {
  constexpr bool normal = std::is_same_v<Mode, blend_fast::normal>;
  for (int i = 0; i < n; ++i) {
    const uint32_t dw = load_pixel(dst + bpp * i), sw = load_pixel(src + bpp * i);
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
        const int32_t mode = m[bpp * i + c];
        num = p * mode + q * s + r * d;
      }
      int32_t v = int32_t(float(num) * reciprocal);
      v -= v * divisor > num;
      o |= uint32_t(v) << 8 * c;
    }
    std::memcpy(out + bpp * i, &o, bpp);
  }
}

#if KV_HAVE_AVX2
// GCC 12 takes the intrinsics' undefined upper operands for uninitialised reads.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
KV_AVX512_BEGIN
// pshufb indices taking, for each pixel of a 16-byte lane, its bytes i0 … i3
// (0x80: a zero byte).
inline __m512i lane_bytes(int i0, int i1, int i2, int i3) {
  alignas(16) int8_t b[16];
  for (int j = 0; j < 4; ++j) {
    const int at[4] = {i0, i1, i2, i3};
    for (int k = 0; k < 4; ++k) b[4 * j + k] = int8_t(at[k] & 0x80 ? 0x80 : 4 * j + at[k]);
  }
  return _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(b)));
}

// vpermt2b: byte j of the result is byte index[j] & 63 of a, or of b where
// index[j] & 64. Written as the instruction itself, run only where the
// processor has VBMI, so that nothing else here is compiled for VBMI.
inline __m512i permute_bytes(__m512i a, __m512i index, __m512i b) {
  asm("vpermt2b %2, %1, %0" : "+v"(a) : "v"(index), "v"(b));
  return a;
}

// The processor has vpermt2b (asked once).
bool has_byte_permutes() {
  static const bool yes = (__builtin_cpu_init(), __builtin_cpu_supports("avx512vbmi"));
  return yes;
}

// vpermt2b indices gathering byte At of each 32-bit lane of two vectors into
// bytes j and j + 1 of the lane (its other two bytes: byte 0 of a).
inline __m512i pair_bytes(int at, int j) {
  alignas(64) uint8_t b[64];
  for (int p = 0; p < 16; ++p)
    for (int k = 0; k < 4; ++k) b[4 * p + k] = k == j ? uint8_t(4 * p + at) : k == j + 1 ? uint8_t(64 + 4 * p + at) : 0;
  return _mm512_load_si512(b);
}

// comp_pixels 16 pixels a step (colour pixels only), the same bytes, each
// pixel in a 32-bit lane. The alphas, l and the products of the float lanes
// are integers under 2^24, held exactly (a fused multiply-add of exact terms
// rounds once, to the exact value).
// Normal: with u = 255b (so r = l − u), X = 2^24 u / l and the integer weights
// w_s = ⌈X⌉ and w_d = 2^24 + 1 − w_s,
//   w_s s + w_d d = 2^24 num / l + E,  E = e s + (1 − e) d in [0, 255]
// (e = w_s − X in [0, 1)); 255 l < 2^24 keeps E / 2^24 below 1 / l, the least
// distance from num / l up to the next integer, so (w_s s + w_d d) >> 24 is
// ⌊num / l⌋. The sum stays below 255 (2^24 + 1) < 2^32. ⌈X⌉ is one division
// rounded up, then rounded up to an integer: 2^24 u is exact, and every
// integer up to 2^24 is a float, so the float at or just above X has X's
// ceiling. Both alphas 0 (l = 0) divide by 1 instead: w_s = 0 keeps the
// destination colour.
// Other modes (three weights): each colour's exact num divided by l rounded
// toward zero, then truncated, is ⌊num / l⌋ (see the loop); on this width one
// division a colour costs less than a reciprocal and its correction. Both
// alphas 0 take the destination colour and alpha 0 by a select.
// ⌊l / 255⌋ is l times the float just above 1/255, truncated: at least the
// quotient, and below the next integer for every l up to 65025. A faded
// alpha ⌊α o / 255⌋ is α times that float times o rounded to a float,
// truncated; that is exact for every α and o (the tests go through all).
//
// Whole blocks of 16 whose alphas make the formula shorter take it, the same
// bytes: every b = 0 keeps colour d with alpha a; every a = 0 is the source
// colour with alpha b (d's colour and alpha 0 where b = 0 too); normal with
// every b = 255 is the source pixel; every a = 255 (then l = 65025) is
// ⌊(b B + (255 − b) d) / 255⌋ with alpha 255, the run formula, in 16-bit lanes.
// Such a block has a 0 or 255 among its first pixel's alphas, which are read
// as numbers first: random alphas seldom do, and then no vector compare is
// made.
// Bytes go back into pixels with vpermt2b where the processor has it
// (BytePermutes), else with packs and a shuffle.
template <bool Normal, bool Looked, bool BytePermutes>
void comp_pixels_wide(uint8_t* out, const uint8_t* dst, const uint8_t* src, const uint8_t* m,
                      const uint8_t* a_looked, const uint8_t* b_looked, int n, int dst_opacity, int src_opacity) {
  const __m512 f255 = _mm512_set1_ps(255.0f), above_255th = _mm512_set1_ps(0x1.010102p-8f), zero = _mm512_setzero_ps(), one = _mm512_set1_ps(1.0f);
  const __m512 dst_scale = _mm512_set1_ps(float(dst_opacity) * 0x1.010102p-8f),
               src_scale = _mm512_set1_ps(float(src_opacity) * 0x1.010102p-8f);
  const __m512 source_scale = _mm512_set1_ps(255.0f * 16777216.0f);
  const __m512i weight_sum = _mm512_set1_epi32((1 << 24) + 1);
  const bool faded = dst_opacity != 255 || src_opacity != 255;
  const __m512i colour_mask = _mm512_set1_epi32(0x00ffffff), alpha_bits = _mm512_set1_epi32(int(0xff000000u));
  // Byte c of each pixel to its lane's low byte; the output bytes back to pixel order.
  const __m512i channel[3] = {lane_bytes(0, 0x80, 0x80, 0x80), lane_bytes(1, 0x80, 0x80, 0x80),
                              lane_bytes(2, 0x80, 0x80, 0x80)};
  const __m512i interleave = _mm512_broadcast_i32x4(_mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
  // Normal's values are the sums' top bytes, the other modes' the low ones.
  constexpr int value_byte = Normal ? 3 : 0;
  const __m512i first_pair = pair_bytes(value_byte, 0), second_pair = pair_bytes(value_byte, 2);
  // The 16-bit form: b onto the pixel's colour bytes, 0 onto its alpha byte.
  const __m512i spread_alpha = lane_bytes(3, 3, 3, 0x80);
  const __m512i w255 = _mm512_set1_epi16(255), div_magic = _mm512_set1_epi16(short(0x8081));
  // One step of 16 pixels; Whole: all 16 are in the run (plain loads and
  // stores, and the block forms may apply).
  auto step = [&]<bool Whole>(int i, __mmask16 in) __attribute__((always_inline)) {
    __m512i dw, sw;
    if constexpr (Whole) {
      dw = _mm512_loadu_si512(dst + 4 * i), sw = _mm512_loadu_si512(src + 4 * i);
    } else {
      dw = _mm512_maskz_loadu_epi32(in, dst + 4 * i), sw = _mm512_maskz_loadu_epi32(in, src + 4 * i);
    }
    __m512i ai, bi;
    if constexpr (Looked) {
      ai = _mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(in, a_looked + i));
      bi = _mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(in, b_looked + i));
    } else {
      ai = _mm512_srli_epi32(dw, 24), bi = _mm512_srli_epi32(sw, 24);
    }
    __m512 af = _mm512_cvtepi32_ps(ai), bf = _mm512_cvtepi32_ps(bi);
    if (!Looked && faded) {
      af = _mm512_roundscale_ps(_mm512_mul_ps(af, dst_scale), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
      bf = _mm512_roundscale_ps(_mm512_mul_ps(bf, src_scale), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    }
    __m512i o;
    bool block_form = false;
    if constexpr (Whole) {
      uint32_t a0, b0;
      if constexpr (Looked) {
        a0 = a_looked[i], b0 = b_looked[i];
      } else {
        a0 = dst[4 * i + 3], b0 = src[4 * i + 3];
        if (faded) a0 = a0 * uint32_t(dst_opacity) / 255u, b0 = b0 * uint32_t(src_opacity) / 255u;
      }
      if (uint8_t(a0 - 1) >= 254 || uint8_t(b0 - 1) >= 254) {
        const __mmask16 b_none = _mm512_cmp_ps_mask(bf, zero, _CMP_EQ_OQ);
        auto all = [](__mmask16 k) { return _kortestc_mask16_u8(k, k) != 0; };
        block_form = true;
        if (all(b_none)) {
          o = _mm512_or_si512(_mm512_and_si512(dw, colour_mask), _mm512_slli_epi32(_mm512_cvttps_epi32(af), 24));
        } else if (all(_mm512_cmp_ps_mask(af, zero, _CMP_EQ_OQ))) {
          o = _mm512_or_si512(_mm512_and_si512(sw, colour_mask), _mm512_slli_epi32(_mm512_cvttps_epi32(bf), 24));
          o = _mm512_mask_and_epi32(o, b_none, dw, colour_mask);
        } else if (Normal && all(_mm512_cmp_ps_mask(bf, f255, _CMP_EQ_OQ))) {
          o = _mm512_or_si512(sw, alpha_bits);
        } else if (all(_mm512_cmp_ps_mask(af, f255, _CMP_EQ_OQ))) {
          const __m512i bw = _mm512_shuffle_epi8(_mm512_slli_epi32(_mm512_cvttps_epi32(bf), 24), spread_alpha);
          const __m512i mw = Normal ? sw : _mm512_loadu_si512(m + 4 * i);
          const __m512i zero_i = _mm512_setzero_si512();
          auto half = [&](__m512i d16, __m512i m16, __m512i b16) {
            const __m512i x = _mm512_add_epi16(_mm512_mullo_epi16(b16, m16), _mm512_mullo_epi16(_mm512_sub_epi16(w255, b16), d16));
            return _mm512_srli_epi16(_mm512_mulhi_epu16(x, div_magic), 7);
          };
          const __m512i lo = half(_mm512_unpacklo_epi8(dw, zero_i), _mm512_unpacklo_epi8(mw, zero_i), _mm512_unpacklo_epi8(bw, zero_i));
          const __m512i hi = half(_mm512_unpackhi_epi8(dw, zero_i), _mm512_unpackhi_epi8(mw, zero_i), _mm512_unpackhi_epi8(bw, zero_i));
          o = _mm512_or_si512(_mm512_packus_epi16(lo, hi), alpha_bits);
        } else {
          block_form = false;
        }
      }
    }
    if (!block_form) {
      const __m512 l = _mm512_fmadd_ps(af, _mm512_sub_ps(f255, bf), _mm512_mul_ps(f255, bf));
      __m512i v[3];
      if constexpr (Normal) {
        // Integer weights summing to 2^24 + 1 (see above): the source's
        // ⌈2^24 · 255b / l⌉ from one division rounded up, in 32-bit lanes;
        // each colour is the top byte of its sum.
        const __m512 x = _mm512_div_round_ps(_mm512_mul_ps(bf, source_scale), _mm512_max_ps(l, one),
                                             _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
        const __m512i ws = _mm512_cvt_roundps_epi32(x, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
        const __m512i wd = _mm512_sub_epi32(weight_sum, ws);
        for (int ch = 0; ch < 3; ++ch)
          v[ch] = _mm512_add_epi32(_mm512_mullo_epi32(ws, _mm512_shuffle_epi8(sw, channel[ch])),
                                   _mm512_mullo_epi32(wd, _mm512_shuffle_epi8(dw, channel[ch])));
      } else {
        // num / l rounded toward zero is the float at or below it, so
        // truncated it is ⌊num / l⌋ (an integer quotient is exact): no float
        // at or below a quotient lies past the integer below it.
        const __m512 p = _mm512_mul_ps(af, bf), q = _mm512_mul_ps(bf, _mm512_sub_ps(f255, af)),
                     r = _mm512_mul_ps(af, _mm512_sub_ps(f255, bf));
        const __m512i mw = Whole ? _mm512_loadu_si512(m + 4 * i) : _mm512_maskz_loadu_epi32(in, m + 4 * i);
        for (int ch = 0; ch < 3; ++ch) {
          const __m512 d = _mm512_cvtepi32_ps(_mm512_shuffle_epi8(dw, channel[ch]));
          const __m512 s = _mm512_cvtepi32_ps(_mm512_shuffle_epi8(sw, channel[ch]));
          const __m512 mode = _mm512_cvtepi32_ps(_mm512_shuffle_epi8(mw, channel[ch]));
          const __m512 num = _mm512_fmadd_ps(p, mode, _mm512_fmadd_ps(q, s, _mm512_mul_ps(r, d)));
          v[ch] = _mm512_cvttps_epi32(_mm512_div_round_ps(num, l, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
        }
      }
      const __m512i alpha = _mm512_cvttps_epi32(_mm512_mul_ps(l, above_255th));
      if constexpr (BytePermutes) {
        o = _mm512_mask_blend_epi8(0xccccccccccccccccull, permute_bytes(v[0], first_pair, v[1]),
                                   permute_bytes(v[2], second_pair, _mm512_slli_epi32(alpha, 8 * value_byte)));
      } else {
        if constexpr (Normal)
          for (auto& value : v) value = _mm512_srli_epi32(value, 24);
        o = _mm512_shuffle_epi8(_mm512_packus_epi16(_mm512_packus_epi32(v[0], v[1]), _mm512_packus_epi32(v[2], alpha)),
                                interleave);
      }
      if constexpr (!Normal) {
        const __mmask16 none = _mm512_cmp_ps_mask(l, zero, _CMP_EQ_OQ);
        o = _mm512_mask_and_epi32(o, none, dw, colour_mask);
      }
    }
    if constexpr (Whole)
      _mm512_storeu_si512(out + 4 * i, o);
    else
      _mm512_mask_storeu_epi32(out + 4 * i, in, o);
  };
  int i = 0;
  for (; i + 16 <= n; i += 16) step.template operator()<true>(i, __mmask16(0xffff));
  if (i < n) step.template operator()<false>(i, __mmask16((1u << (n - i)) - 1));
}
KV_AVX512_END

// The processor runs the normal kernel's AVX2 form, which needs FMA too (asked once).
bool has_avx2_fma() {
  static const bool yes = kv_cpu_has_avx2() && __builtin_cpu_supports("fma");
  return yes;
}

// comp_pixels for normal 8 pixels a step (colour pixels only), the same bytes:
// the integer weights of comp_pixels_wide, for processors without AVX-512.
// AVX2 has no division rounded up, so ⌈X⌉ (X = 2^24 u / l) is found from the
// quotient rounded to nearest: within 2^−24 of X relative, so at most 0.5 from
// it, and rounded to an integer q at most 0.75 from it; q is ⌈X⌉, or ⌈X⌉ − 1
// where q l − 2^24 u < 0. That difference is an integer below 2^16 in size, so
// one fused multiply-add gives it exactly. The last n % 8 pixels take the
// per-pixel form.
KV_AVX2_FMA_BEGIN
template <bool Looked>
void comp_normal_avx2(uint8_t* out, const uint8_t* dst, const uint8_t* src, const uint8_t* a_looked,
                      const uint8_t* b_looked, int n, int dst_opacity, int src_opacity) {
  const __m256 f255 = _mm256_set1_ps(255.0f), one = _mm256_set1_ps(1.0f), above_255th = _mm256_set1_ps(0x1.010102p-8f);
  const __m256 dst_scale = _mm256_set1_ps(float(dst_opacity) * 0x1.010102p-8f),
               src_scale = _mm256_set1_ps(float(src_opacity) * 0x1.010102p-8f);
  const __m256 source_scale = _mm256_set1_ps(255.0f * 16777216.0f);
  const __m256i weight_sum = _mm256_set1_epi32((1 << 24) + 1);
  const bool faded = dst_opacity != 255 || src_opacity != 255;
  // Byte c of each pixel to its lane's low byte.
  alignas(32) int8_t channel_bytes[3][32];
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 32; ++k) channel_bytes[c][k] = int8_t(k % 4 ? 0x80 : (k & 15) + c);
  __m256i channel[3];
  for (int c = 0; c < 3; ++c) channel[c] = _mm256_load_si256(reinterpret_cast<const __m256i*>(channel_bytes[c]));
  const __m256i interleave = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5,
                                              9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i dw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + 4 * i));
    const __m256i sw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * i));
    __m256i ai, bi;
    if constexpr (Looked) {
      ai = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a_looked + i)));
      bi = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b_looked + i)));
    } else {
      ai = _mm256_srli_epi32(dw, 24), bi = _mm256_srli_epi32(sw, 24);
    }
    __m256 af = _mm256_cvtepi32_ps(ai), bf = _mm256_cvtepi32_ps(bi);
    if (!Looked && faded) {
      af = _mm256_round_ps(_mm256_mul_ps(af, dst_scale), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
      bf = _mm256_round_ps(_mm256_mul_ps(bf, src_scale), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    }
    const __m256 l = _mm256_fmadd_ps(af, _mm256_sub_ps(f255, bf), _mm256_mul_ps(f255, bf));
    const __m256 divisor = _mm256_max_ps(l, one), scaled = _mm256_mul_ps(bf, source_scale);
    const __m256 q = _mm256_round_ps(_mm256_div_ps(scaled, divisor), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256 below = _mm256_cmp_ps(_mm256_fmsub_ps(q, divisor, scaled), _mm256_setzero_ps(), _CMP_LT_OQ);
    // The compare's all-ones lanes are −1 as integers.
    const __m256i ws = _mm256_sub_epi32(_mm256_cvtps_epi32(q), _mm256_castps_si256(below));
    const __m256i wd = _mm256_sub_epi32(weight_sum, ws);
    __m256i v[3];
    for (int ch = 0; ch < 3; ++ch) {
      const __m256i sum = _mm256_add_epi32(_mm256_mullo_epi32(ws, _mm256_shuffle_epi8(sw, channel[ch])),
                                           _mm256_mullo_epi32(wd, _mm256_shuffle_epi8(dw, channel[ch])));
      v[ch] = _mm256_srli_epi32(sum, 24);
    }
    const __m256i alpha = _mm256_cvttps_epi32(_mm256_mul_ps(l, above_255th));
    const __m256i o = _mm256_shuffle_epi8(
        _mm256_packus_epi16(_mm256_packus_epi32(v[0], v[1]), _mm256_packus_epi32(v[2], alpha)), interleave);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), o);
  }
  if (i < n)
    comp_pixels<blend_fast::normal, Looked>(out + 4 * i, dst + 4 * i, src + 4 * i, nullptr,
                                            Looked ? a_looked + i : nullptr, Looked ? b_looked + i : nullptr, n - i,
                                            dst_opacity, src_opacity);
}
KV_AVX2_FMA_END
#pragma GCC diagnostic pop
#endif

// The forms of comp_pixels: per pixel; 8 pixels a step (normal only); 16 a
// step, packing bytes with shuffles or with byte permutes; the colour mode's
// values composited in the steps that find them (colour only, see
// colr_comp_fused).
enum class comp_form { plain, avx2, wide_packs, wide_permutes, colr_fused };

struct given_values {};  // a mode whose B is filled in by its own step

#if KV_HAVE_AVX2
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
KV_COLR_VNNI_BEGIN
// The colour mode composited in the steps that find its values (colour pixels,
// opacities only): comp_pixels_wide's general formula, the same float steps,
// with B taken from the registers instead of a block written and read again,
// and with no second pass over the pixels. The block forms it leaves out give
// the same bytes. The pixels whose values the doubles settle later are left
// as they are by the steps (their destination is still there to read, in
// place too) and composited one by one in the plain form once settled.
void colr_comp_fused(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count, int dst_opacity,
                     int src_opacity) {
  const __m512 f255 = _mm512_set1_ps(255.0f), above_255th = _mm512_set1_ps(0x1.010102p-8f),
               zero = _mm512_setzero_ps();
  const __m512 dst_scale = _mm512_set1_ps(float(dst_opacity) * 0x1.010102p-8f),
               src_scale = _mm512_set1_ps(float(src_opacity) * 0x1.010102p-8f);
  const bool faded = dst_opacity != 255 || src_opacity != 255;
  const __m512i colour_mask = _mm512_set1_epi32(0x00ffffff), byte = _mm512_set1_epi32(255);
  // Byte shuffles (within 16-byte lanes) that put the destination's green and
  // red each alone in its word; the bytes of B, G, R and alpha back into pixels.
  const __m512i green = lane_bytes(1, 0x80, 0x80, 0x80), red = lane_bytes(2, 0x80, 0x80, 0x80);
  const bool byte_permutes = has_byte_permutes();
  const __m512i first_pair = pair_bytes(0, 0), second_pair = pair_bytes(0, 2);
  blend_mode::colr_steps<true>(
      dst, src, count,
      [&](int i, __mmask16, __mmask16 settled, __m512i dw, __m512i sw, const __m512* s, __m512 mb, __m512 mg,
          __m512 mr) {
        __m512 af = _mm512_cvtepi32_ps(_mm512_srli_epi32(dw, 24)), bf = _mm512_cvtepi32_ps(_mm512_srli_epi32(sw, 24));
        if (faded) {
          af = _mm512_roundscale_ps(_mm512_mul_ps(af, dst_scale), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
          bf = _mm512_roundscale_ps(_mm512_mul_ps(bf, src_scale), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        }
        const __m512 l = _mm512_fmadd_ps(af, _mm512_sub_ps(f255, bf), _mm512_mul_ps(f255, bf));
        const __m512 p = _mm512_mul_ps(af, bf), q = _mm512_mul_ps(bf, _mm512_sub_ps(f255, af)),
                     r = _mm512_mul_ps(af, _mm512_sub_ps(f255, bf));
        auto channel = [&](__m512 mode, __m512 s, __m512i d_bits) {
          const __m512 d = _mm512_cvtepi32_ps(d_bits);
          const __m512 num = _mm512_fmadd_ps(p, mode, _mm512_fmadd_ps(q, s, _mm512_mul_ps(r, d)));
          return _mm512_cvttps_epi32(_mm512_div_round_ps(num, l, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
        };
        const __m512i vb = channel(mb, s[0], _mm512_and_si512(dw, byte)),
                      vg = channel(mg, s[1], _mm512_shuffle_epi8(dw, green)),
                      vr = channel(mr, s[2], _mm512_shuffle_epi8(dw, red));
        const __m512i alpha = _mm512_cvttps_epi32(_mm512_mul_ps(l, above_255th));
        // Each value is within 0 … 255 where l > 0; both alphas 0 take the
        // destination's colour and alpha 0.
        __m512i o;
        if (byte_permutes) {
          o = _mm512_mask_blend_epi8(0xccccccccccccccccull, permute_bytes(vb, first_pair, vg),
                                     permute_bytes(vr, second_pair, alpha));
        } else {
          o = _mm512_ternarylogic_epi32(vb, _mm512_slli_epi32(vg, 8), _mm512_slli_epi32(vr, 16), 0xfe);
          o = _mm512_or_si512(o, _mm512_slli_epi32(alpha, 24));
        }
        o = _mm512_mask_and_epi32(o, _mm512_cmp_ps_mask(l, zero, _CMP_EQ_OQ), dw, colour_mask);
        _mm512_mask_storeu_epi32(out + 4 * i, settled, o);
      },
      [&](int index, uint32_t value) {
        uint8_t mode[4];
        std::memcpy(mode, &value, 4);
        const size_t at = 4 * size_t(index);
        comp_pixels<given_values, false>(out + at, dst + at, src + at, mode, nullptr, nullptr, 1, dst_opacity,
                                         src_opacity);
      });
}
KV_COLR_VNNI_END
#pragma GCC diagnostic pop
#endif

// The widest form the processor runs for this build's pixels.
template <class Mode>
comp_form machine_comp_form() {
#if KV_HAVE_AVX2
  if constexpr (bpp == 4) {
    if (std::is_same_v<Mode, given_values> && blend_mode::colr_has_byte_dot_products()) return comp_form::colr_fused;
    if (kv_cpu_has_avx512()) return has_byte_permutes() ? comp_form::wide_permutes : comp_form::wide_packs;
    if (std::is_same_v<Mode, blend_fast::normal> && has_avx2_fma()) return comp_form::avx2;
  }
#endif
  return comp_form::plain;
}

KV_ALWAYS_INLINE bool is_wide(comp_form form) {
  return form == comp_form::wide_packs || form == comp_form::wide_permutes;
}

// comp_pixels in the given form, which the processor runs.
template <class Mode, bool Looked>
KV_ALWAYS_INLINE void comp_pixels_in(comp_form form, uint8_t* out, const uint8_t* dst, const uint8_t* src,
                                     const uint8_t* m, const uint8_t* a_looked, const uint8_t* b_looked, int n,
                                     int dst_opacity, int src_opacity) {
#if KV_HAVE_AVX2
  if constexpr (bpp == 4) {
    constexpr bool normal = std::is_same_v<Mode, blend_fast::normal>;
    if (form == comp_form::wide_permutes) {
      comp_pixels_wide<normal, Looked, true>(out, dst, src, m, a_looked, b_looked, n, dst_opacity, src_opacity);
      return;
    }
    if (form == comp_form::wide_packs) {
      comp_pixels_wide<normal, Looked, false>(out, dst, src, m, a_looked, b_looked, n, dst_opacity, src_opacity);
      return;
    }
    if constexpr (normal) {
      if (form == comp_form::avx2) {
        comp_normal_avx2<Looked>(out, dst, src, a_looked, b_looked, n, dst_opacity, src_opacity);
        return;
      }
    }
  }
#endif
  comp_pixels<Mode, Looked>(out, dst, src, m, a_looked, b_looked, n, dst_opacity, src_opacity);
}

// Any alpha table that is not an opacity's: both alphas looked up first.
KV_ALWAYS_INLINE void look_up_alphas(uint8_t* a, uint8_t* b, const uint8_t* dst, const uint8_t* src, int n,
                                     const uint8_t* dst_table, const uint8_t* src_table) {
  for (int i = 0; i < n; ++i) {
    a[i] = dst_table[dst[bpp * i + colours]];
    b[i] = src_table[src[bpp * i + colours]];
  }
}

// Blocks over a clear destination (every a = 0): P = R = 0, so each pixel is
// the source's colour with alpha b, or the destination's colour with alpha 0
// where b = 0.
KV_ALWAYS_INLINE void comp_over_clear(uint8_t* out, const uint8_t* dst, const uint8_t* src, int n,
                                      int src_opacity) {
  constexpr uint32_t colour_bits = (1u << 8 * colours) - 1;
  for (int i = 0; i < n; ++i) {
    const uint32_t dw = load_pixel(dst + bpp * i), sw = load_pixel(src + bpp * i);
    const uint32_t b = uint32_t(div255(int32_t(sw >> 8 * colours & 255) * src_opacity));
    const uint32_t o = b ? (sw & colour_bits) | b << 8 * colours : dw & colour_bits;
    std::memcpy(out + bpp * i, &o, bpp);
  }
}

// The kernels' common body: both tables, or neither (null) where the
// opacities stand for them. ModeValues(m, dst, src, n) fills a block's B (the
// colour mode's from blend_mode::colr_pixels), before the output, which may be
// the destination, is written. Blocks whose alphas make the formula simpler
// (a clear destination, a clear source composited in place) take those forms,
// with the same bytes.
template <class Mode, class ModeValues>
KV_ALWAYS_INLINE void comp_blocks(comp_form form, uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,
                                  const uint8_t* dst_table, const uint8_t* src_table, int dst_opacity,
                                  int src_opacity, ModeValues mode_values) {
  constexpr bool normal = std::is_same_v<Mode, blend_fast::normal>;
  if (normal && is_wide(form) && !dst_table) {
    // The wide form finds clear blocks of 16 itself. Nor does it ask for
    // lines ahead: the processor's own prefetching keeps up with it, and the
    // requests measured slower.
    comp_pixels_in<Mode, false>(form, out, dst, src, nullptr, nullptr, nullptr, count, dst_opacity, src_opacity);
    return;
  }
  alignas(64) uint8_t m[4 * block_pixels];
  alignas(64) uint8_t a[block_pixels], b[block_pixels];
  while (count > 0) {
    const int n = std::min(count, block_pixels);
    // Whole layers stream through here: asking for the lines two blocks ahead
    // keeps the loads from waiting on memory (prefetches past the run's end
    // are harmless).
    for (int i = 0; i < bpp * block_pixels; i += 64) {
      __builtin_prefetch(src + 2 * bpp * block_pixels + i);
      __builtin_prefetch(dst + 2 * bpp * block_pixels + i);
    }
    if (dst_table) {
      if constexpr (!normal) mode_values(m, dst, src, n);
      look_up_alphas(a, b, dst, src, n, dst_table, src_table);
      comp_pixels_in<Mode, true>(form, out, dst, src, m, a, b, n, 255, 255);
    } else {
      // The alphas' bits found in any pixel, whole words at a time.
      uint32_t any_d = 0, any_s = 0;
      for (int i = 0; i < n; ++i) any_d |= load_pixel(dst + bpp * i), any_s |= load_pixel(src + bpp * i);
      const int any_under = int(any_d >> 8 * colours & 255), any_over = int(any_s >> 8 * colours & 255);
      const bool clear = !(any_under && dst_opacity);
      if (!(any_over && src_opacity) && out == dst && dst_opacity == 255) {
        // Every b = 0 in place: colour d and alpha a, as they are.
      } else if (clear) {
        comp_over_clear(out, dst, src, n, src_opacity);
      } else {
        if constexpr (!normal) mode_values(m, dst, src, n);
        comp_pixels_in<Mode, false>(form, out, dst, src, m, nullptr, nullptr, n, dst_opacity, src_opacity);
      }
    }
    out += bpp * n;
    dst += bpp * n;
    src += bpp * n;
    count -= n;
  }
}

template <class Mode>
KV_ALWAYS_INLINE void comp_family_in(comp_form form, uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,
                                     const uint8_t* dst_table, const uint8_t* src_table, int dst_opacity,
                                     int src_opacity) {
  comp_blocks<Mode>(form, out, dst, src, count, dst_table, src_table, dst_opacity, src_opacity,
                    [](uint8_t* m, const uint8_t* d, const uint8_t* s, int n) { mode_bytes<Mode>(m, d, s, bpp * n); });
}

template <class Mode>
KV_ALWAYS_INLINE void comp_family(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,
                                  const uint8_t* dst_table, const uint8_t* src_table, int dst_opacity,
                                  int src_opacity) {
  comp_family_in<Mode>(machine_comp_form<Mode>(), out, dst, src, count, dst_table, src_table, dst_opacity,
                       src_opacity);
}

}  // namespace

// One AVX-512, one AVX2 and one baseline form of each kernel; the arithmetic
// is the same, only the vector width differs. Each kernel takes both tables
// and the opacities that stand for them (see comp_blocks); the exported names
// turn opacity tables into opacities.
using faded_comp_kernel = void (*)(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,
                                   const uint8_t* dst_table, const uint8_t* src_table, int dst_opacity,
                                   int src_opacity);

namespace {
// Calls a kernel with the tables as opacities where they are opacity tables.
void run_with_tables(faded_comp_kernel kernel, uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,
                     const uint8_t* dst_table, const uint8_t* src_table) {
  const int dst_opacity = table_opacity(dst_table), src_opacity = table_opacity(src_table);
  if (dst_opacity >= 0 && src_opacity >= 0)
    kernel(out, dst, src, count, nullptr, nullptr, dst_opacity, src_opacity);
  else
    kernel(out, dst, src, count, dst_table, src_table, 255, 255);
}
}  // namespace

#define KV_COMP_PARAMS                                                                                 \
  (uint8_t * out, const uint8_t* dst, const uint8_t* src, int count, const uint8_t* dst_table,         \
   const uint8_t* src_table, int dst_opacity, int src_opacity)
#define KV_COMP_ARGS (out, dst, src, count, dst_table, src_table, dst_opacity, src_opacity)

#define KV_COMP_KERNEL(name, mode)                                                                      \
  namespace {                                                                                           \
  KV_BLEND_FORMS(void, faded_##name, KV_COMP_PARAMS, KV_COMP_ARGS, comp_family<blend_fast::mode>)       \
  }                                                                                                     \
  void blend_run_##name(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,                \
                        const uint8_t* dst_table, const uint8_t* src_table) {                           \
    run_with_tables(faded_##name, out, dst, src, count, dst_table, src_table);                         \
  }

// Normal's kernel, and that of each separable mode (raster/blend_modes.inc).
KV_COMP_KERNEL(normal, normal)
#define KV_BLEND_MODE(name, text) KV_COMP_KERNEL(name, name)
#include "raster/blend_modes.inc"

#undef KV_COMP_KERNEL

// Colour is not separable: B comes per block from blend_mode::colr_pixels. The
// grey edition has no colour mode and composites such a layer as normal.
namespace {

KV_ALWAYS_INLINE void colr_comp_in(comp_form form, uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,
                                   const uint8_t* dst_table, const uint8_t* src_table, int dst_opacity,
                                   int src_opacity) {
  if constexpr (!pixel_format::has_colour_mode) {
    faded_normal(out, dst, src, count, dst_table, src_table, dst_opacity, src_opacity);
  } else {
    // Reached in colour only, where pixels are B, G, R, A.
#if KV_HAVE_AVX2
    if (form == comp_form::colr_fused) {
      if (!dst_table) {
        colr_comp_fused(out, dst, src, count, dst_opacity, src_opacity);
        return;
      }
      // Looked-up alphas: the values through a block, as the other modes.
      form = has_byte_permutes() ? comp_form::wide_permutes : comp_form::wide_packs;
    }
#endif
    comp_blocks<given_values>(form, out, dst, src, count, dst_table, src_table, dst_opacity, src_opacity,
                              [](uint8_t* m, const uint8_t* d, const uint8_t* s, int n) {
                                blend_mode::colr_pixels(d, s, m, n);
                              });
  }
}

KV_ALWAYS_INLINE void colr_comp(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,
                                const uint8_t* dst_table, const uint8_t* src_table, int dst_opacity,
                                int src_opacity) {
  colr_comp_in(machine_comp_form<given_values>(), out, dst, src, count, dst_table, src_table, dst_opacity,
               src_opacity);
}

KV_BLEND_FORMS(void, faded_colr, KV_COMP_PARAMS, KV_COMP_ARGS, colr_comp)

#undef KV_COMP_PARAMS
#undef KV_COMP_ARGS

faded_comp_kernel faded_comp_kernel_by_key(uint32_t key) {
  using namespace blend_keys;
  switch (key) {
    case colr: return faded_colr;
#define KV_BLEND_MODE(name, text) \
  case blend_keys::name: return faded_##name;
#include "raster/blend_modes.inc"
    default: return faded_normal;
  }
}
}  // namespace

void blend_run_colr(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count, const uint8_t* dst_table,
                    const uint8_t* src_table) {
  run_with_tables(faded_colr, out, dst, src, count, dst_table, src_table);
}

bool blend_run_in_form(int form, uint32_t key, uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,
                       const uint8_t* dst_table, const uint8_t* src_table) {
  const bool normal = key != blend_keys::mul && key != blend_keys::colr;
  comp_form f = comp_form::plain;
  switch (form) {
    case 0: break;
#if KV_HAVE_AVX2
    case 1:
      if (bpp != 4 || !normal || !has_avx2_fma()) return false;
      f = comp_form::avx2;
      break;
    case 2:
    case 3:
      if (bpp != 4 || !kv_cpu_has_avx512() || (form == 3 && !has_byte_permutes())) return false;
      f = form == 3 ? comp_form::wide_permutes : comp_form::wide_packs;
      break;
    case 4:
      if (bpp != 4 || key != blend_keys::colr || !blend_mode::colr_has_byte_dot_products()) return false;
      f = comp_form::colr_fused;
      break;
#endif
    default: return false;
  }
  int dst_opacity = table_opacity(dst_table), src_opacity = table_opacity(src_table);
  if (dst_opacity < 0 || src_opacity < 0)
    dst_opacity = src_opacity = 255;
  else
    dst_table = src_table = nullptr;
  if (key == blend_keys::mul)
    comp_family_in<blend_fast::mul>(f, out, dst, src, count, dst_table, src_table, dst_opacity, src_opacity);
  else if (key == blend_keys::colr)
    colr_comp_in(f, out, dst, src, count, dst_table, src_table, dst_opacity, src_opacity);
  else
    comp_family_in<blend_fast::normal>(f, out, dst, src, count, dst_table, src_table, dst_opacity, src_opacity);
  return true;
}

blend_run_kernel blend_run_kernel_by_key(uint32_t key) {
  using namespace blend_keys;
  switch (key) {
    case colr: return pixel_format::has_colour_mode ? blend_run_colr : blend_run_normal;
#define KV_BLEND_MODE(name, text) \
  case blend_keys::name: return blend_run_##name;
#include "raster/blend_modes.inc"
    default: return blend_run_normal;
  }
}

void blend_run_by_key(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count, const uint8_t* dst_table,
                      const uint8_t* src_table, uint32_t key) {
  blend_run_kernel_by_key(key)(out, dst, src, count, dst_table, src_table);
}

void blend_over_run(uint8_t* out, const uint8_t* under, const uint8_t* over, int count) {
  blend_run_normal(out, under, over, count, identity_table, identity_table);
}

void blend_over_run_in_place(uint8_t* under, const uint8_t* over, int count) {
  blend_run_normal(under, under, over, count, identity_table, identity_table);
}

void blend_tile_by_layer(uint8_t* dst, const uint8_t* src, uint32_t key, const uint8_t* opacity_table,
                         const c_blend_func_data* func) {
  constexpr int n = 4096;
  if (func && func->merge) {
    // The alphas through the opacity table, at the pixels' own stride.
    alignas(16) uint8_t src_alpha[bpp * n];
    lookup_run_spread(opacity_table, src_alpha, src + colours, bpp, n);
    func->merge(dst, src, dst, src_alpha, dst + colours, bpp, bpp, bpp, colours, n, func->index);
    return;
  }
  blend_run_by_key(dst, dst, src, n, identity_table, opacity_table, key);
}

void blend_tile_by_layer_faded(uint8_t* dst, const uint8_t* src, uint32_t key, int opacity,
                               const c_blend_func_data* func) {
  constexpr int n = 4096;
  opacity = std::clamp(opacity, 0, 255);
  if (func && func->merge) {
    alignas(16) uint8_t src_alpha[bpp * n];
    for (int i = 0; i < n; ++i) src_alpha[bpp * i] = uint8_t(div255(src[bpp * i + colours] * opacity));
    func->merge(dst, src, dst, src_alpha, dst + colours, bpp, bpp, bpp, colours, n, func->index);
    return;
  }
  faded_comp_kernel_by_key(key)(dst, dst, src, n, nullptr, nullptr, 255, opacity);
}

}  // namespace paint
