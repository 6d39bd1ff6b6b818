// Internal to the blend kernels: the colour mode's 16-pixel AVX-512 steps
// with the byte dot products, shared by colr_pixels and by the kernels that
// composite its values while they are still in registers, and the doubles that
// settle the pixels the steps leave to them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "base/cpu_targets.h"
#include "raster/blend/colr_forms.h"

namespace paint::blend_mode {

// How near an integer the float value of a channel may come before the
// doubles decide it (see blend_modes.cpp).
constexpr float colr_margin = 1.0f / 8192;

// A step with at least this many pixels left to the doubles runs them in
// vectors in the step instead of listing them (smooth gradients and flat
// colours leave whole steps to them; random pixels about one in 80).
constexpr int colr_dense = 4;

// The channels of a packed pixel as colr scales them.
struct colr_scaled {
  double b, g, r;
};
inline __attribute__((always_inline)) colr_scaled colr_unpack(uint32_t w) {
  const double k = 1.0 / 255.0;
  return {int32_t(w & 255) * k, int32_t(w >> 8 & 255) * k, int32_t(w >> 16 & 255) * k};
}

// colr's arithmetic over packed pixels, step for step, so the results are
// colr's own.
inline __attribute__((always_inline)) void colr_doubles(const uint32_t* dw, const uint32_t* sw, uint32_t* out,
                                                        int len) {
  for (int i = 0; i < len; ++i) {
    const colr_scaled d = colr_unpack(dw[i]), s = colr_unpack(sw[i]);
    const double m = (0.299 * d.r + 0.587 * d.g + 0.114 * d.b) - (0.299 * s.r + 0.587 * s.g + 0.114 * s.b);
    double c0 = s.b + m, c1 = s.g + m, c2 = s.r + m;
    const double lum = 0.299 * c2 + 0.587 * c1 + 0.114 * c0;
    const double lo = std::min(c0, std::min(c1, c2));
    const double hi = std::max(c0, std::max(c1, c2));
    // Both corrections are computed and then chosen, so the loop has no
    // branches; a correction not chosen may divide by zero and is dropped.
    const bool low = !(lo >= 0);
    const double l0 = lum + lum * (c0 - lum) / (lum - lo), l1 = lum + lum * (c1 - lum) / (lum - lo),
                 l2 = lum + lum * (c2 - lum) / (lum - lo);
    c0 = low ? l0 : c0, c1 = low ? l1 : c1, c2 = low ? l2 : c2;
    const bool high = hi > 1 && hi - lum > 2.22045e-16;
    const double h0 = lum + (c0 - lum) * (1 - lum) / (hi - lum), h1 = lum + (c1 - lum) * (1 - lum) / (hi - lum),
                 h2 = lum + (c2 - lum) * (1 - lum) / (hi - lum);
    c0 = high ? h0 : c0, c1 = high ? h1 : c1, c2 = high ? h2 : c2;
    const double v0 = c0 * 255, v1 = c1 * 255, v2 = c2 * 255;
    const int32_t b = v0 > 0 ? (v0 < 255 ? int32_t(v0) : 255) : 0;
    const int32_t g = v1 > 0 ? (v1 < 255 ? int32_t(v1) : 255) : 0;
    const int32_t r = v2 > 0 ? (v2 < 255 ? int32_t(v2) : 255) : 0;
    out[i] = uint32_t(b | g << 8 | r << 16);
  }
}

// For pixels corrected at the top only: 1 where colr's doubles put the largest
// channel just below 255 (it then truncates to 254), else 0. The same steps as
// colr_doubles for that channel, whose value is the maximum itself.
inline __attribute__((always_inline)) void colr_top_doubles(const uint32_t* dw, const uint32_t* sw, uint32_t* below,
                                                            int len) {
  for (int i = 0; i < len; ++i) {
    const colr_scaled d = colr_unpack(dw[i]), s = colr_unpack(sw[i]);
    const double m = (0.299 * d.r + 0.587 * d.g + 0.114 * d.b) - (0.299 * s.r + 0.587 * s.g + 0.114 * s.b);
    const double c0 = s.b + m, c1 = s.g + m, c2 = s.r + m;
    const double lum = 0.299 * c2 + 0.587 * c1 + 0.114 * c0;
    const double hi = std::max(c0, std::max(c1, c2));
    const double v = (lum + (hi - lum) * (1 - lum) / (hi - lum)) * 255;
    below[i] = v < 255;
  }
}

#if KV_HAVE_AVX2
// GCC 12 takes the intrinsics' undefined upper operands for uninitialised reads.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#ifndef __clang__  // a GCC warning only
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
KV_AVX512_BEGIN
// colr_top_doubles eight pixels a step: the same double operations in the
// same order, lane by lane.
inline void colr_top_doubles_wide(const uint32_t* dw, const uint32_t* sw, uint32_t* below, int len) {
  const __m512d k = _mm512_set1_pd(1.0 / 255.0), wr = _mm512_set1_pd(0.299), wg = _mm512_set1_pd(0.587),
                wb = _mm512_set1_pd(0.114), one = _mm512_set1_pd(1), full = _mm512_set1_pd(255);
  const __m256i byte = _mm256_set1_epi32(255);
  auto channel = [&](__m256i w, int shift) {
    return _mm512_mul_pd(_mm512_cvtepi32_pd(_mm256_and_si256(_mm256_srli_epi32(w, shift), byte)), k);
  };
  for (int i = 0; i < len; i += 8) {
    const __mmask8 in = len - i >= 8 ? __mmask8(0xff) : __mmask8((1u << (len - i)) - 1);
    const __m256i d = _mm256_maskz_loadu_epi32(in, dw + i), s = _mm256_maskz_loadu_epi32(in, sw + i);
    const __m512d db = channel(d, 0), dg = channel(d, 8), dr = channel(d, 16);
    const __m512d sb = channel(s, 0), sg = channel(s, 8), sr = channel(s, 16);
    // 0.299 r + 0.587 g + 0.114 b, summed from the left as colr sums it.
    auto lum = [&](__m512d r, __m512d g, __m512d b) {
      return _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(wr, r), _mm512_mul_pd(wg, g)), _mm512_mul_pd(wb, b));
    };
    const __m512d m = _mm512_sub_pd(lum(dr, dg, db), lum(sr, sg, sb));
    const __m512d c0 = _mm512_add_pd(sb, m), c1 = _mm512_add_pd(sg, m), c2 = _mm512_add_pd(sr, m);
    const __m512d l = lum(c2, c1, c0);
    const __m512d hi = _mm512_max_pd(c0, _mm512_max_pd(c1, c2));
    const __m512d spread = _mm512_sub_pd(hi, l);
    const __m512d v =
        _mm512_mul_pd(_mm512_add_pd(l, _mm512_div_pd(_mm512_mul_pd(spread, _mm512_sub_pd(one, l)), spread)), full);
    const __mmask8 low = _mm512_cmp_pd_mask(v, full, _CMP_LT_OQ);
    _mm256_mask_storeu_epi32(below + i, in, _mm256_maskz_set1_epi32(low, 1));
  }
}

// ⌊(a m + (255 − a) d) / 255⌋ byte by byte over 64 bytes, in 16-bit lanes,
// where ⌊x / 255⌋ for x <= 65025 is (x × 0x8081) >> 23: the value m mixed
// into d by the weight a (a byte of a that is 0 keeps d's byte).
inline __attribute__((always_inline)) __m512i mix_bytes_wide(__m512i d, __m512i m, __m512i a) {
  const __m512i zero = _mm512_setzero_si512(), w255 = _mm512_set1_epi16(255),
                div_magic = _mm512_set1_epi16(short(0x8081));
  auto half = [&](__m512i d16, __m512i m16, __m512i a16) {
    const __m512i x =
        _mm512_add_epi16(_mm512_mullo_epi16(a16, m16), _mm512_mullo_epi16(_mm512_sub_epi16(w255, a16), d16));
    return _mm512_srli_epi16(_mm512_mulhi_epu16(x, div_magic), 7);
  };
  const __m512i lo = half(_mm512_unpacklo_epi8(d, zero), _mm512_unpacklo_epi8(m, zero), _mm512_unpacklo_epi8(a, zero));
  const __m512i hi = half(_mm512_unpackhi_epi8(d, zero), _mm512_unpackhi_epi8(m, zero), _mm512_unpackhi_epi8(a, zero));
  return _mm512_packus_epi16(lo, hi);
}
KV_AVX512_END

#define KV_COLR_VNNI_BEGIN KV_TARGET_BEGIN("avx512f,avx512bw,avx512vl,avx512vnni,bmi2")
#define KV_COLR_VNNI_END KV_TARGET_END

// The processor has the AVX-512 byte dot products (asked once).
inline bool colr_has_byte_dot_products() {
  static const bool yes = kv_cpu_has_avx512() && (__builtin_cpu_init(), __builtin_cpu_supports("avx512vnni"));
  return yes;
}

// The same steps written out for AVX-512 with the byte dot products (VNNI),
// 16 pixels a step, for where the compiler's form spends its time unpacking
// bytes into floats. The luminosities come as exact integers from two dot
// products each: with every weight split as 8 a + b, both a and b fit the
// signed bytes (114 = 8·14 + 2, 587 = 8·73 + 3, 299 = 8·37 + 3), so
// Ld = 8 (d · a) + d · b. The scale's numerator and denominator are the same
// exact integers as colr_lanes', chosen instead of summed, and every rounded
// float step is the one colr_lanes takes, in the same order and without fused
// operations, so a pixel gets the same bytes and goes to the same list. The
// pixels left to the doubles are appended as they are found instead of
// through a per-pixel array.
KV_COLR_VNNI_BEGIN
// A source whose colour equals the destination's (B, G and R alike; alpha
// aside): colr's m is then its two luminosities, the same doubles from the
// same operations, subtracted, so exactly 0; each c is the source channel's
// double v / 255 (× 1/255 rounded) unchanged, none below 0 and none above 1
// (255 × that double is exactly 1), so neither correction applies and colr
// gives each channel as its double v × (1/255) × 255 truncated: v itself, or
// v − 1 for the values whose product rounds just below v. Bit v of
// colr_equal_below marks those (24 of the 256; the tests compare every colour
// against colr).
struct colr_equal_bits {
  uint32_t word[16] = {};  // eight used, the rest read as one vector
  constexpr colr_equal_bits() {
    const double k = 1.0 / 255.0;
    for (int v = 0; v < 256; ++v) {
      const double x = double(v) * k * 255;
      if (x < 255 && int(x) != v) word[v >> 5] |= 1u << (v & 31);
    }
  }
};
inline constexpr colr_equal_bits colr_equal_below{};

// colr's byte for a channel of value v (32-bit lanes) whose source colour
// equals its destination's: v less its bit of colr_equal_below.
inline __attribute__((always_inline)) __m512i colr_equal_channel(__m512i v, __m512i below) {
  const __m512i word = _mm512_permutexvar_epi32(_mm512_srli_epi32(v, 5), below);
  const __m512i bit = _mm512_and_si512(_mm512_srlv_epi32(word, _mm512_and_si512(v, _mm512_set1_epi32(31))),
                                       _mm512_set1_epi32(1));
  return _mm512_sub_epi32(v, bit);
}

// colr_doubles for 16 pixels in vectors, the same double operations in the
// same order lane by lane (no fused steps: the blend files build without
// contraction), for steps in which many pixels are left to the doubles: they
// are then decided in the step instead of listed and settled one by one.
// Returns B | G << 8 | R << 16 per lane. A correction no lane takes is not
// computed; a lane that takes none keeps its c, as colr_doubles selects.
inline __attribute__((always_inline)) __m512i colr_doubles_step(__m512i dw, __m512i sw) {
  const __m512d k = _mm512_set1_pd(1.0 / 255.0), wr = _mm512_set1_pd(0.299), wg = _mm512_set1_pd(0.587),
                wb = _mm512_set1_pd(0.114), zero = _mm512_setzero_pd(), one = _mm512_set1_pd(1),
                tiny = _mm512_set1_pd(2.22045e-16), full = _mm512_set1_pd(255);
  const __m256i byte = _mm256_set1_epi32(255);
  auto half = [&](__m256i d, __m256i s) __attribute__((always_inline)) {
    auto channel = [&](__m256i w, int shift) {
      return _mm512_mul_pd(_mm512_cvtepi32_pd(_mm256_and_si256(_mm256_srli_epi32(w, shift), byte)), k);
    };
    auto lum = [&](__m512d r, __m512d g, __m512d b) {
      return _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(wr, r), _mm512_mul_pd(wg, g)), _mm512_mul_pd(wb, b));
    };
    const __m512d db = channel(d, 0), dg = channel(d, 8), dr = channel(d, 16);
    const __m512d sb = channel(s, 0), sg = channel(s, 8), sr = channel(s, 16);
    const __m512d m = _mm512_sub_pd(lum(dr, dg, db), lum(sr, sg, sb));
    __m512d c[3] = {_mm512_add_pd(sb, m), _mm512_add_pd(sg, m), _mm512_add_pd(sr, m)};
    const __m512d l = lum(c[2], c[1], c[0]);
    // std::min(a, std::min(b, c)) and max as colr takes them; with no NaN
    // among the c, only the sign of a zero could differ, which no step below
    // can see (a zero lo takes no low correction, a zero hi no high one).
    const __m512d lo = _mm512_min_pd(c[0], _mm512_min_pd(c[1], c[2]));
    const __m512d hi = _mm512_max_pd(c[0], _mm512_max_pd(c[1], c[2]));
    const __mmask8 low = _mm512_cmp_pd_mask(lo, zero, _CMP_NGE_UQ);
    const __mmask8 high = _mm512_cmp_pd_mask(hi, one, _CMP_GT_OQ) &
                          _mm512_cmp_pd_mask(_mm512_sub_pd(hi, l), tiny, _CMP_GT_OQ);
    if (low) {
      const __m512d spread = _mm512_sub_pd(l, lo);
      for (auto& v : c)
        v = _mm512_mask_add_pd(v, low, l, _mm512_div_pd(_mm512_mul_pd(l, _mm512_sub_pd(v, l)), spread));
    }
    if (high) {
      const __m512d room = _mm512_sub_pd(one, l), spread = _mm512_sub_pd(hi, l);
      for (auto& v : c)
        v = _mm512_mask_add_pd(v, high, l, _mm512_div_pd(_mm512_mul_pd(_mm512_sub_pd(v, l), room), spread));
    }
    // v > 0 ? (v < 255 ? truncated : 255) : 0 is v held to 0 … 255, then
    // truncated: the maximum gives its second operand, 0, for a NaN.
    __m256i w = _mm256_setzero_si256();
    for (int ch = 0; ch < 3; ++ch) {
      const __m512d v = _mm512_min_pd(_mm512_max_pd(_mm512_mul_pd(c[ch], full), zero), full);
      w = _mm256_or_si256(w, _mm256_slli_epi32(_mm512_cvttpd_epi32(v), 8 * ch));
    }
    return w;
  };
  const __m256i lo = half(_mm512_castsi512_si256(dw), _mm512_castsi512_si256(sw));
  const __m256i hi = half(_mm512_extracti64x4_epi64(dw, 1), _mm512_extracti64x4_epi64(sw, 1));
  return _mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1);
}

// colr's values for 16 source pixels over a white destination,
// B | G << 8 | R << 16 per lane, without its divisions; false, with nothing
// decided, where a pixel of the step (lanes in) needs them. Over white, the
// destination channels are 255 × (1/255) = 1 exactly and Ld = Lum(1, 1, 1) =
// 1 − 2^−53; m = Ld − Ls, c = s + m and L = Lum(c) are colr's own doubles
// from the same operations. No c is below 0 (min c = min s + Ld − Ls, and
// Ls exceeds min s by at most 0.886, the weights but the least), so the low
// correction never applies. Where x = max c > 1 and x − L > 2.22045e-16 (a
// source that is not grey), the high one does: each channel becomes w =
// L + q, q = ((c − L)(1 − L)) / (x − L), and its byte is w × 255 truncated.
// L lies within a few units of the last place of 1, and so does w (q is
// 1 − L times at most a few thousand): w × 255 is 255 or more where w >= 1,
// and at most 255 − 2^−45 where w <= 1 − 2^−53, so the byte is 255 where
// w >= 1 and 254 where not. w = L + q rounded to the nearest is at least 1
// exactly when the exact L + q is at least 1 − 2^−54 (the midpoint, which
// rounds to 1, whose last bit is even); the cases:
//   L >= 1: the largest channel has c − L = x − L and q = 1 − L exactly (a
//     product and quotient by powers of two and x − L), and every other q
//     has the sign of −(c − L) and at most its size over x − L, so L + q >=
//     1 everywhere: 255.
//   L < 1: 1 − L = j 2^−53 for an integer j >= 1, so q = 2^−53 Q with Q =
//     (j (c − L) rounded) / (x − L), rounded (scaling by 2^−53 commutes with
//     the roundings; nothing comes near the subnormals), and L + q >= 1 −
//     2^−54 is Q >= j − 1/2. With A = j (c − L) rounded, e = A − (j − 1/2)
//     (x − L) from one fused step has the exact difference's sign: e >= 0
//     gives A / (x − L) >= j − 1/2, and so Q >= j − 1/2: 255 (and c − L >
//     0: where c − L <= 0, e <= −(x − L) / 2). e < 0 with −e > (x − L) 2^−49
//     puts the exact quotient more than two float spacings (at most 2^−50
//     below 8) below j − 1/2, so Q < j − 1/2: 254. Only a quotient nearer
//     than that, which is a handful of the 2^24 source colours, and the
//     pixels without the high correction (the grey sources) are left: the
//     caller then takes colr_doubles_step for the step.
// The tests compare every source colour over white with colr. Kept out of
// line: its constants, hoisted into the steps' loop, crowded the registers of
// the steps that do not take it.
inline __attribute__((noinline)) bool colr_white_values(__m512i sw, __mmask16 in, __m512i& values) {
  const __m512d k = _mm512_set1_pd(1.0 / 255.0), wr = _mm512_set1_pd(0.299), wg = _mm512_set1_pd(0.587),
                wb = _mm512_set1_pd(0.114), one = _mm512_set1_pd(1), tiny = _mm512_set1_pd(2.22045e-16),
                zero = _mm512_setzero_pd(), two53 = _mm512_set1_pd(0x1p53), half = _mm512_set1_pd(0.5),
                near = _mm512_set1_pd(-0x1p-49);
  // Byte c of each 32-bit lane alone in the lane.
  const __m256i lane_start = _mm256_setr_epi32(0, 4, 8, 12, 0, 4, 8, 12);
  const __m256i take[3] = {_mm256_add_epi32(lane_start, _mm256_set1_epi32(int32_t(0x80808000u))),
                           _mm256_add_epi32(lane_start, _mm256_set1_epi32(int32_t(0x80808001u))),
                           _mm256_add_epi32(lane_start, _mm256_set1_epi32(int32_t(0x80808002u)))};
  auto lum = [&](__m512d r, __m512d g, __m512d b) __attribute__((always_inline)) {
    return _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(wr, r), _mm512_mul_pd(wg, g)), _mm512_mul_pd(wb, b));
  };
  const __m512d white = _mm512_mul_pd(_mm512_set1_pd(255), k);
  const __m512d ld = lum(white, white, white);
  __mmask8 undecided[2];
  __m256i w[2];
  for (int h = 0; h < 2; ++h) {
    const __m256i s = h ? _mm512_extracti64x4_epi64(sw, 1) : _mm512_castsi512_si256(sw);
    auto channel = [&](int c) __attribute__((always_inline)) {
      return _mm512_mul_pd(_mm512_cvtepi32_pd(_mm256_shuffle_epi8(s, take[c])), k);
    };
    const __m512d sb = channel(0), sg = channel(1), sr = channel(2);
    const __m512d m = _mm512_sub_pd(ld, lum(sr, sg, sb));
    const __m512d c[3] = {_mm512_add_pd(sb, m), _mm512_add_pd(sg, m), _mm512_add_pd(sr, m)};
    const __m512d l = lum(c[2], c[1], c[0]);
    const __m512d x = _mm512_max_pd(c[0], _mm512_max_pd(c[1], c[2])), spread = _mm512_sub_pd(x, l);
    const __mmask8 high = _mm512_cmp_pd_mask(x, one, _CMP_GT_OQ) & _mm512_cmp_pd_mask(spread, tiny, _CMP_GT_OQ);
    const __mmask8 below = _mm512_cmp_pd_mask(l, one, _CMP_LT_OQ);
    const __m512d j = _mm512_mul_pd(_mm512_sub_pd(one, l), two53), jm = _mm512_sub_pd(j, half);
    const __m512d closeness = _mm512_mul_pd(spread, near);  // negative
    __mmask8 unsure = __mmask8(~high);
    w[h] = _mm256_set1_epi32(0xfefefe);
    for (int ch = 0; ch < 3; ++ch) {
      const __m512d e = _mm512_fnmadd_pd(jm, spread, _mm512_mul_pd(j, _mm512_sub_pd(c[ch], l)));
      const __mmask8 up = _mm512_cmp_pd_mask(e, zero, _CMP_GE_OQ);
      unsure |= below & __mmask8(~up) & _mm512_cmp_pd_mask(e, closeness, _CMP_GE_OQ);
      w[h] = _mm256_mask_or_epi32(w[h], __mmask8(~below | up), w[h], _mm256_set1_epi32(1 << 8 * ch));
    }
    undecided[h] = unsure;
  }
  if ((undecided[0] | uint32_t(undecided[1]) << 8) & in) return false;
  values = _mm512_inserti64x4(_mm512_castsi256_si512(w[0]), w[1], 1);
  return true;
}

// Runs the doubles over the listed pixels and hands each its exact value,
// packed B | G << 8 | R << 16: the again pixels' whole; for the top pixels
// that colr puts below 255, every channel of the steps' value that is 255 (the
// largest ones; no other channel of such a pixel is 255) loses one. The
// pixels are read from d and s here, so the steps must have left them as
// they were.
template <class Settle>
inline __attribute__((always_inline)) void colr_settle(colr_lists& l, int again_count, int top_count,
                                                       const uint8_t* d, const uint8_t* s, Settle& settle) {
  for (int j = 0; j < again_count; ++j) {
    const size_t at = 4 * size_t(l.again[j]);
    std::memcpy(&l.again_d[j], d + at, 4), std::memcpy(&l.again_s[j], s + at, 4);
  }
  colr_doubles(l.again_d, l.again_s, l.result, again_count);
  for (int j = 0; j < again_count; ++j) settle(l.again[j], l.result[j]);
  for (int j = 0; j < top_count; ++j) {
    const size_t at = 4 * size_t(l.top[j]);
    std::memcpy(&l.top_d[j], d + at, 4), std::memcpy(&l.top_s[j], s + at, 4);
  }
  colr_top_doubles_wide(l.top_d, l.top_s, l.result, top_count);
  for (int j = 0; j < top_count; ++j) {
    uint32_t w = l.top_w[j];
    if (l.result[j])
      for (int c = 0; c < 3; ++c) w -= uint32_t((w >> 8 * c & 255) == 255) << 8 * c;
    settle(l.top[j], w);
  }
}

// The colour values of n pixels, 16 a step: step(i, in, settled, dv, sv,
// source, b, g, r) gets the pixels from i on (in: those in the run), their
// destination and source words, the source's channels as floats (source[3],
// B, G, R) and their values B, G and R in 32-bit lanes, as floats where Floats
// (the same integers) else as integers; the values of the pixels in settled
// are final, the others' are not and step must leave their destination and
// source pixels as they are. Those are handed on later, settle(index, value),
// once the doubles have decided them. A step over a white destination whose
// values colr_white_values found (every one 254 or 255) goes to
// white(i, in, dv, sv, values) first, with the values packed as B | G << 8 |
// R << 16; when it returns false, to step as any other.
template <bool Floats, class Step, class White, class Settle>
inline __attribute__((always_inline)) void colr_steps(const uint8_t* d, const uint8_t* s, int n, Step step,
                                                      White white, Settle settle) {
  colr_lists l;
  const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i weight_a = _mm512_set1_epi32(37 << 16 | 73 << 8 | 14),
                weight_b = _mm512_set1_epi32(3 << 16 | 3 << 8 | 2);
  // Byte shuffles (within 16-byte lanes) that put the source's green and red
  // each alone in its word.
  const __m512i green = _mm512_set4_epi32(int32_t(0x8080800du), int32_t(0x80808009u), int32_t(0x80808005u),
                                          int32_t(0x80808001u)),
                red = _mm512_set4_epi32(int32_t(0x8080800eu), int32_t(0x8080800au), int32_t(0x80808006u),
                                        int32_t(0x80808002u));
  const __m512i byte = _mm512_set1_epi32(255), grey_bits = _mm512_set1_epi32(0xffff);
  const __m512 thousand = _mm512_set1_ps(1000.0f), zero = _mm512_setzero_ps(), one = _mm512_set1_ps(1.0f),
               highest = _mm512_set1_ps(255000.0f), thousandth = _mm512_set1_ps(0.001f),
               full = _mm512_set1_ps(255.0f), margin = _mm512_set1_ps(colr_margin);
  const __m512i half = _mm512_set1_epi32(127500), colour_bits = _mm512_set1_epi32(0xffffff),
                alpha_bits = _mm512_set1_epi32(int32_t(0xff000000u));
  const __m512i equal_below = _mm512_loadu_si512(colr_equal_below.word);
  auto luminosity = [&](__m512i w) {
    const __m512i a = _mm512_dpbusd_epi32(_mm512_setzero_si512(), w, weight_a);
    return _mm512_dpbusd_epi32(_mm512_slli_epi32(a, 3), w, weight_b);
  };
  int again_count = 0, top_count = 0;
  for (int i = 0; i < n; i += 16) {
    const __mmask16 in = n - i >= 16 ? __mmask16(0xffff) : __mmask16((1u << (n - i)) - 1);
    // Asking for the lines 256 pixels ahead keeps a long run's loads from
    // waiting on memory (a prefetch past the end is harmless).
    _mm_prefetch(reinterpret_cast<const char*>(d + 4 * i + 1024), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(s + 4 * i + 1024), _MM_HINT_T0);
    const __m512i dv = _mm512_maskz_loadu_epi32(in, d + 4 * i), sv = _mm512_maskz_loadu_epi32(in, s + 4 * i);
    // Over a white destination every value is 255 in exact arithmetic while
    // colr's doubles give 254 or 255 by their rounding, so the float steps
    // decide none of them: a step whose destinations are all white takes
    // colr_white_values, which white may paint by itself, or else the doubles.
    if (_mm512_mask_cmpneq_epi32_mask(in, _mm512_or_si512(dv, alpha_bits), _mm512_set1_epi32(-1)) == 0) {
      __m512i w;
      if (colr_white_values(sv, in, w)) {
        if (white(i, in, dv, sv, w)) continue;
      } else {
        w = colr_doubles_step(dv, sv);
      }
      const __m512 source[3] = {_mm512_cvtepi32_ps(_mm512_and_si512(sv, byte)),
                                _mm512_cvtepi32_ps(_mm512_shuffle_epi8(sv, green)),
                                _mm512_cvtepi32_ps(_mm512_shuffle_epi8(sv, red))};
      const __m512i vb = _mm512_and_si512(w, byte), vg = _mm512_and_si512(_mm512_srli_epi32(w, 8), byte),
                    vr = _mm512_srli_epi32(w, 16);
      if constexpr (Floats)
        step(i, in, in, dv, sv, source, _mm512_cvtepi32_ps(vb), _mm512_cvtepi32_ps(vg), _mm512_cvtepi32_ps(vr));
      else
        step(i, in, in, dv, sv, source, vb, vg, vr);
      continue;
    }
    const __m512 source[3] = {_mm512_cvtepi32_ps(_mm512_and_si512(sv, byte)),
                              _mm512_cvtepi32_ps(_mm512_shuffle_epi8(sv, green)),
                              _mm512_cvtepi32_ps(_mm512_shuffle_epi8(sv, red))};
    const __m512i ld_i = luminosity(dv);
    const __m512 ld = _mm512_cvtepi32_ps(ld_i), m = _mm512_cvtepi32_ps(_mm512_sub_epi32(ld_i, luminosity(sv)));
    // 1000 s + M is exact in float, so one fused step gives it as the two do.
    const __m512 x0 = _mm512_fmadd_ps(thousand, source[0], m), x1 = _mm512_fmadd_ps(thousand, source[1], m),
                 x2 = _mm512_fmadd_ps(thousand, source[2], m);
    const __m512 lo = _mm512_min_ps(x0, _mm512_min_ps(x1, x2)), hi = _mm512_max_ps(x0, _mm512_max_ps(x1, x2));
    const __mmask16 low = _mm512_cmp_ps_mask(lo, zero, _CMP_LT_OQ),
                    high = _mm512_cmp_ps_mask(hi, highest, _CMP_GT_OQ);
    // The cases exclude each other, so each value is chosen rather than summed
    // (all of them exact integers).
    __m512 num = _mm512_mask_mov_ps(one, low, ld), den = _mm512_mask_mov_ps(one, low, _mm512_sub_ps(ld, lo));
    num = _mm512_mask_mov_ps(num, high, _mm512_sub_ps(highest, ld));
    den = _mm512_mask_mov_ps(den, high, _mm512_sub_ps(hi, ld));
    const __m512 r = _mm512_mul_ps(_mm512_div_ps(num, den), thousandth);
    const __m512 base = _mm512_mask_mov_ps(_mm512_maskz_mov_ps(low, lo), high, hi),
                 top = _mm512_maskz_mov_ps(high, full);
    __mmask16 edge = 0;
    // Truncated as floats or as integers, whichever the caller takes on in
    // (the same values; −0 and 0 compare equal).
    auto channel = [&](__m512 x) {
      const __m512 v = _mm512_add_ps(top, _mm512_mul_ps(_mm512_sub_ps(x, base), r));
      const __mmask16 at_top = high & _mm512_cmp_ps_mask(x, base, _CMP_EQ_OQ);
      if constexpr (Floats) {
        const __m512 up = _mm512_roundscale_ps(_mm512_add_ps(v, margin), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC),
                     down = _mm512_roundscale_ps(_mm512_sub_ps(v, margin), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        edge |= _mm512_cmp_ps_mask(up, down, _CMP_NEQ_OQ) & ~at_top;
        return up;
      } else {
        const __m512i up = _mm512_cvttps_epi32(_mm512_add_ps(v, margin)),
                      down = _mm512_cvttps_epi32(_mm512_sub_ps(v, margin));
        edge |= _mm512_cmpneq_epi32_mask(up, down) & ~at_top;
        return up;
      }
    };
    auto b = channel(x0), g = channel(x1), rd = channel(x2);
    const __mmask16 grey = _mm512_testn_epi32_mask(_mm512_xor_si512(sv, _mm512_srli_epi32(sv, 8)), grey_bits);
    const __mmask16 at_end = _mm512_cmp_ps_mask(lo, zero, _CMP_LE_OQ) | _mm512_cmp_ps_mask(hi, highest, _CMP_GE_OQ);
    __mmask16 again = (edge | (grey & at_end)) & in;
    // Decided in the step rather than listed: pixels whose source colour
    // equals the destination's (in closed form, see colr_equal_below), and,
    // where many of a step's pixels are left, all of them (in vectors).
    auto set_values = [&](__mmask16 which, __m512i vb, __m512i vg, __m512i vr) __attribute__((always_inline)) {
      if constexpr (Floats) {
        b = _mm512_mask_mov_ps(b, which, _mm512_cvtepi32_ps(vb));
        g = _mm512_mask_mov_ps(g, which, _mm512_cvtepi32_ps(vg));
        rd = _mm512_mask_mov_ps(rd, which, _mm512_cvtepi32_ps(vr));
      } else {
        b = _mm512_mask_mov_epi32(b, which, vb), g = _mm512_mask_mov_epi32(g, which, vg),
        rd = _mm512_mask_mov_epi32(rd, which, vr);
      }
    };
    if (again) {
      const __mmask16 equal = _mm512_mask_testn_epi32_mask(again, _mm512_xor_si512(dv, sv), colour_bits);
      if (equal) {
        set_values(equal, colr_equal_channel(_mm512_and_si512(sv, byte), equal_below),
                   colr_equal_channel(_mm512_shuffle_epi8(sv, green), equal_below),
                   colr_equal_channel(_mm512_shuffle_epi8(sv, red), equal_below));
        again &= ~equal;
      }
      if (__builtin_popcount(again) >= colr_dense) {
        const __m512i w = colr_doubles_step(dv, sv);
        set_values(again, _mm512_and_si512(w, byte), _mm512_and_si512(_mm512_srli_epi32(w, 8), byte),
                   _mm512_srli_epi32(w, 16));
        again = 0;
      }
    }
    const __mmask16 top_only = high & _mm512_cmple_epi32_mask(ld_i, half) & ~again & in;
    step(i, in, __mmask16(in & ~(again | top_only)), dv, sv, source, b, g, rd);
    // Only the indices (and the top pixels' values) are appended, the pixels
    // are fetched when the lists run, and the counts stay in registers: kept
    // in the lists, each step's stores would wait on the last step's. Every
    // step appends, most of them nothing: about one step in five has a pixel
    // to list, at random, and a branch around the appends mispredicted that
    // often cost more than the stores (on whole layers; a tile that repeats
    // lets the branch be learnt).
    const __m512i index = _mm512_add_epi32(lane, _mm512_set1_epi32(i));
    auto as_integers = [](auto v) {
      if constexpr (Floats)
        return _mm512_cvttps_epi32(v);
      else
        return v;
    };
    const __m512i w = _mm512_ternarylogic_epi32(as_integers(b), _mm512_slli_epi32(as_integers(g), 8),
                                                _mm512_slli_epi32(as_integers(rd), 16), 0xfe);
    _mm512_storeu_si512(l.again + again_count, _mm512_maskz_compress_epi32(again, index));
    _mm512_storeu_si512(l.top + top_count, _mm512_maskz_compress_epi32(top_only, index));
    _mm512_storeu_si512(l.top_w + top_count, _mm512_maskz_compress_epi32(top_only, w));
    again_count += __builtin_popcount(again);
    top_count += __builtin_popcount(top_only);
    if (std::max(again_count, top_count) > colr_lists::capacity - 16) {
      colr_settle(l, again_count, top_count, d, s, settle);
      again_count = top_count = 0;
    }
  }
  colr_settle(l, again_count, top_count, d, s, settle);
}
KV_COLR_VNNI_END
#pragma GCC diagnostic pop
#endif

}  // namespace paint::blend_mode
