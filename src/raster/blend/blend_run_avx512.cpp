// The compositing run's AVX-512 forms (blend_run_forms.h): comp_pixels 16
// pixels a step, and the colour mode composited in the steps that find its
// values.
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "raster/blend/blend_run_forms.h"
#include "raster/blend/colr_steps.h"

namespace paint::blend_forms {

#if KV_HAVE_AVX2
// GCC 12 takes the intrinsics' undefined upper operands for uninitialised reads.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#ifndef __clang__  // a GCC warning only
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
KV_AVX512_BEGIN
// The steps' helpers, in a namespace of their own rather than an unnamed one:
// the wide forms' lambdas hold some of them, and their instances are seen
// from other files.
namespace wide_steps {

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

// vpermt2b indices gathering byte At of each 32-bit lane of two vectors into
// bytes j and j + 1 of the lane (its other two bytes: byte 0 of a).
inline __m512i pair_bytes(int at, int j) {
  alignas(64) uint8_t b[64];
  for (int p = 0; p < 16; ++p)
    for (int k = 0; k < 4; ++k) b[4 * p + k] = k == j ? uint8_t(4 * p + at) : k == j + 1 ? uint8_t(64 + 4 * p + at) : 0;
  return _mm512_load_si512(b);
}

// The alphas faded by their opacities, ⌊α o / 255⌋ each: α times the float
// just above o / 255, truncated (see comp_pixels_wide).
struct alpha_fade {
  __m512 dst_scale, src_scale;
  bool faded;
  alpha_fade(int dst_opacity, int src_opacity)
      : dst_scale(_mm512_set1_ps(float(dst_opacity) * 0x1.010102p-8f)),
        src_scale(_mm512_set1_ps(float(src_opacity) * 0x1.010102p-8f)),
        faded(dst_opacity != 255 || src_opacity != 255) {}
  KV_ALWAYS_INLINE void apply(__m512& af, __m512& bf) const {
    if (!faded) return;
    af = _mm512_roundscale_ps(_mm512_mul_ps(af, dst_scale), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    bf = _mm512_roundscale_ps(_mm512_mul_ps(bf, src_scale), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  }
};

// The general formula's weights for alphas a and b, exact integers in floats:
// l = a (255 − b) + 255 b, P = a b, Q = b (255 − a), R = a (255 − b).
struct comp_weights {
  __m512 l, p, q, r;
  KV_ALWAYS_INLINE comp_weights(__m512 af, __m512 bf) {
    const __m512 f255 = _mm512_set1_ps(255.0f);
    l = _mm512_fmadd_ps(af, _mm512_sub_ps(f255, bf), _mm512_mul_ps(f255, bf));
    p = _mm512_mul_ps(af, bf), q = _mm512_mul_ps(bf, _mm512_sub_ps(f255, af)),
    r = _mm512_mul_ps(af, _mm512_sub_ps(f255, bf));
  }
  // ⌊num / l⌋ for an exact integer numerator: the quotient rounded toward
  // zero is the float at or below it, so truncated it is the floor (an
  // integer quotient is exact): no float at or below a quotient lies past the
  // integer below it.
  KV_ALWAYS_INLINE __m512i divide(__m512 num) const {
    return _mm512_cvttps_epi32(_mm512_div_round_ps(num, l, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
  }
  // P B + Q s + R d, exactly.
  KV_ALWAYS_INLINE __m512 numerator(__m512 mode, __m512 s, __m512 d) const {
    return _mm512_fmadd_ps(p, mode, _mm512_fmadd_ps(q, s, _mm512_mul_ps(r, d)));
  }
  // One colour, ⌊(P B + Q s + R d) / l⌋.
  KV_ALWAYS_INLINE __m512i colour(__m512 mode, __m512 s, __m512 d) const { return divide(numerator(mode, s, d)); }
};

}  // namespace wide_steps
using namespace wide_steps;

// The processor has vpermt2b (asked once).
bool has_byte_permutes() {
  static const bool yes = (__builtin_cpu_init(), __builtin_cpu_supports("avx512vbmi"));
  return yes;
}

// ⌊x / 255⌋ for an exact integer x up to 130304 (see comp_pixels_wide).
KV_ALWAYS_INLINE __m512 floor_255th(__m512 x) {
  const __m512 c23 = _mm512_set1_ps(8388608.0f);
  return _mm512_sub_ps(
      _mm512_fmadd_round_ps(x, _mm512_set1_ps(0x1.010102p-8f), c23, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), c23);
}

// ⌊n / q⌋ for exact integers 0 <= n < 2^24 and q >= 1.
KV_ALWAYS_INLINE __m512 floor_quotient(__m512 n, __m512 q) {
  const __m512 c23 = _mm512_set1_ps(8388608.0f);
  const __m512 t = _mm512_div_round_ps(n, q, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  return _mm512_sub_ps(_mm512_add_round_ps(t, c23, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), c23);
}

// B(d, s) in float lanes for the modes that take it as it is, each as
// blend_fast_modes.h finds it; a quotient whose mode does not take it may be
// anything.
template <wide_mode Mode>
KV_ALWAYS_INLINE __m512 lane_value(__m512 d, __m512 s) {
  const __m512 zero = _mm512_setzero_ps(), f255 = _mm512_set1_ps(255.0f), one = _mm512_set1_ps(1.0f);
  if constexpr (Mode == wide_mode::lddg) {
    return _mm512_min_ps(_mm512_add_ps(d, s), f255);
  } else if constexpr (Mode == wide_mode::sub) {
    return _mm512_max_ps(_mm512_sub_ps(d, s), zero);
  } else if constexpr (Mode == wide_mode::mul) {
    return floor_255th(_mm512_mul_ps(d, s));
  } else if constexpr (Mode == wide_mode::vlit) {
    // s >= 128: d < 510 − 2s ? ⌊255 d / (510 − 2s)⌋ : 255;
    // s < 128:  d + 2s > 255 ? ⌊255 (d + 2s − 255) / 2s⌋ : 0.
    const __mmask16 high = _mm512_cmp_ps_mask(s, _mm512_set1_ps(128.0f), _CMP_GE_OQ);
    const __m512 s2 = _mm512_add_ps(s, s), t = _mm512_add_ps(d, s2);
    const __m512 den = _mm512_mask_sub_ps(s2, high, _mm512_set1_ps(510.0f), s2);
    const __m512 num = _mm512_mul_ps(_mm512_mask_mov_ps(_mm512_max_ps(_mm512_sub_ps(t, f255), zero), high, d), f255);
    const __m512 q = floor_quotient(num, _mm512_max_ps(den, one));
    const __mmask16 taken = (high & _mm512_cmp_ps_mask(d, den, _CMP_LT_OQ)) |
                            (~high & _mm512_cmp_ps_mask(t, f255, _CMP_GT_OQ));
    return _mm512_mask_mov_ps(_mm512_maskz_mov_ps(high, f255), taken, q);
  } else if constexpr (Mode == wide_mode::llit) {
    return _mm512_min_ps(_mm512_max_ps(_mm512_sub_ps(_mm512_add_ps(d, _mm512_add_ps(s, s)), f255), zero), f255);
  } else if constexpr (Mode == wide_mode::plit) {
    const __m512 s2 = _mm512_add_ps(s, s);
    return _mm512_mask_mov_ps(_mm512_min_ps(d, s2), _mm512_cmp_ps_mask(s, _mm512_set1_ps(128.0f), _CMP_GE_OQ),
                              _mm512_max_ps(d, _mm512_sub_ps(s2, f255)));
  } else if constexpr (Mode == wide_mode::div) {
    // min(255, ⌊256 d / (256 − s)⌋)
    return _mm512_min_ps(floor_quotient(_mm512_mul_ps(d, _mm512_set1_ps(256.0f)),
                                        _mm512_sub_ps(_mm512_set1_ps(256.0f), s)),
                         f255);
  } else if constexpr (Mode == wide_mode::idiv) {
    // d + s < 255 ? 0 : 255 − ⌊255 (255 − d) / s⌋, which is 255 at s = 0
    // (then d = 255), so s is taken at least 1.
    const __m512 q = floor_quotient(_mm512_mul_ps(_mm512_sub_ps(f255, d), f255), _mm512_max_ps(s, one));
    return _mm512_maskz_sub_ps(_mm512_cmp_ps_mask(_mm512_add_ps(d, s), f255, _CMP_GE_OQ), f255, q);
  } else if constexpr (Mode == wide_mode::lbrn) {
    return _mm512_max_ps(_mm512_sub_ps(_mm512_add_ps(d, s), f255), zero);
  } else if constexpr (Mode == wide_mode::dark) {
    return _mm512_min_ps(d, s);
  } else if constexpr (Mode == wide_mode::lite) {
    return _mm512_max_ps(d, s);
  } else {
    static_assert(Mode == wide_mode::diff);
    return _mm512_abs_ps(_mm512_sub_ps(d, s));
  }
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
// toward zero, then truncated, is ⌊num / l⌋ (see comp_weights); on this width one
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
//
// The separable modes find B from d and s in the float lanes, all exact
// integers (lane_numerator below). A floor of a quotient by 255, ⌊x / 255⌋
// for x up to 130304, is ⌊x c⌋ with c the float just above 1/255 (as for the
// alpha above): x c exceeds x / 255 by at most 130304 × 127 / (255 × 2^31) <
// 1/255, too little to pass the next integer; one fused step adds 2^23 to the
// exact product and rounds toward zero, which at the float spacing of 1
// there leaves 2^23 + ⌊x c⌋. A floor of another quotient of exact integers is
// the quotient rounded toward zero (see comp_weights), floored the same way.
// Screen and exclusion fold B into the weights: with B = d + s − f,
//   P B + Q s + R d = (P + Q) s + (P + R) d − P f = 255b s + 255a d − P f
//                   = 255b s + R d + P (d − f),
// f = ⌊d s / 255⌋ for screen (blend_fast_modes.h), and ⌈2 d s / 255⌉ =
// ⌊(2 d s + 254) / 255⌋ for exclusion, whose ((255 − s) d + (255 − d) s) /
// 255 = d + s − 2 d s / 255. Every term and partial sum is an exact integer
// below 2^24 in size (the last sum is the numerator, at most 255 l): for
// screen f <= 255 in the first form, for exclusion d − f >= −d in the second.
// Overlay and hard light: where the test channel is below 128, B = g =
// ⌊2 d s / 255⌋; where not, B = 255 − g with g taken of the complements
// d' = 255 − d and s' = 255 − s, and since P + Q + R = l,
//   P B + Q s + R d = 255 l − (P g + Q s' + R d'),
// so each channel takes the complements where its test channel is 128 or
// more, forms N = P g + Q x + R y of its own pair (x, y) and takes N or
// 255 l − N, all exact integers below 2^24 (2 x y is at most 2 × 127 × 255,
// and ⌊2 x y / 255⌋ is x y times the float just above 2/255 floored as above).
// The others form P B + Q s + R d with B as blend_fast_modes.h finds it.
// Blocks over an opaque destination take the general formula there, whose
// bytes are the same.
template <bool Normal, bool Looked, bool BytePermutes, wide_mode Mode>
void comp_pixels_wide(uint8_t* out, const uint8_t* dst, const uint8_t* src, const uint8_t* m,
                      const uint8_t* a_looked, const uint8_t* b_looked, int n, int dst_opacity, int src_opacity) {
  constexpr bool given = Mode == wide_mode::given;
  const __m512 f255 = _mm512_set1_ps(255.0f), above_255th = _mm512_set1_ps(0x1.010102p-8f), zero = _mm512_setzero_ps(), one = _mm512_set1_ps(1.0f);
  const alpha_fade fade(dst_opacity, src_opacity);
  const __m512 source_scale = _mm512_set1_ps(255.0f * 16777216.0f);
  const __m512i weight_sum = _mm512_set1_epi32((1 << 24) + 1);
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
    if constexpr (!Looked) fade.apply(af, bf);
    __m512i o;
    bool block_form = false;
    if constexpr (Whole) {
      uint32_t a0, b0;
      if constexpr (Looked) {
        a0 = a_looked[i], b0 = b_looked[i];
      } else {
        a0 = dst[4 * i + 3], b0 = src[4 * i + 3];
        if (fade.faded) a0 = a0 * uint32_t(dst_opacity) / 255u, b0 = b0 * uint32_t(src_opacity) / 255u;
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
        } else if (given && all(_mm512_cmp_ps_mask(af, f255, _CMP_EQ_OQ))) {
          const __m512i bw = _mm512_shuffle_epi8(_mm512_slli_epi32(_mm512_cvttps_epi32(bf), 24), spread_alpha);
          const __m512i mw = Normal ? sw : _mm512_loadu_si512(m + 4 * i);
          o = _mm512_or_si512(blend_mode::mix_bytes_wide(dw, mw, bw), alpha_bits);
        } else {
          block_form = false;
        }
      }
    }
    if (!block_form) {
      const comp_weights weights(af, bf);
      const __m512 l = weights.l;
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
        const __m512 u = _mm512_mul_ps(f255, bf), w = _mm512_mul_ps(f255, af), l255 = _mm512_mul_ps(l, f255);
        __m512i mw = _mm512_setzero_si512();
        if constexpr (given) mw = Whole ? _mm512_loadu_si512(m + 4 * i) : _mm512_maskz_loadu_epi32(in, m + 4 * i);
        // Overlay and hard light: every byte complemented where its test byte
        // is 128 or more, all channels at once.
        constexpr bool light = Mode == wide_mode::over || Mode == wide_mode::hlit;
        const __m512i test = Mode == wide_mode::over ? dw : sw;
        __m512i dxw = dw, sxw = sw;
        if constexpr (light) {
          const __mmask64 high = _mm512_movepi8_mask(test);
          const __m512i full = _mm512_set1_epi8(-1);
          dxw = _mm512_mask_sub_epi8(dw, high, full, dw), sxw = _mm512_mask_sub_epi8(sw, high, full, sw);
        }
        for (int ch = 0; ch < 3; ++ch) {
          const __m512 d = _mm512_cvtepi32_ps(_mm512_shuffle_epi8(dxw, channel[ch]));
          const __m512 s = _mm512_cvtepi32_ps(_mm512_shuffle_epi8(sxw, channel[ch]));
          __m512 num;
          if constexpr (given) {
            num = weights.numerator(_mm512_cvtepi32_ps(_mm512_shuffle_epi8(mw, channel[ch])), s, d);
          } else if constexpr (light) {
            // Through the complements where the test channel is 128 or more
            // (see above): here d and s are those complements.
            const __m512 c23 = _mm512_set1_ps(8388608.0f);
            const __m512 g = _mm512_sub_ps(_mm512_fmadd_round_ps(_mm512_mul_ps(d, s), _mm512_set1_ps(2 * 0x1.010102p-8f),
                                                                 c23, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC),
                                           c23);
            const __m512 n = weights.numerator(g, s, d);
            num = _mm512_mask_sub_ps(n, _mm512_test_epi32_mask(test, _mm512_set1_epi32(0x80 << 8 * ch)), l255, n);
          } else if constexpr (Mode == wide_mode::scrn) {
            // Folded into the weights (see above).
            const __m512 f = floor_255th(_mm512_mul_ps(d, s));
            num = _mm512_fmadd_ps(u, s, _mm512_fmsub_ps(w, d, _mm512_mul_ps(weights.p, f)));
          } else if constexpr (Mode == wide_mode::smud) {
            const __m512 f =
                floor_255th(_mm512_fmadd_ps(_mm512_mul_ps(d, s), _mm512_set1_ps(2.0f), _mm512_set1_ps(254.0f)));
            num = _mm512_fmadd_ps(u, s, _mm512_fmadd_ps(weights.p, _mm512_sub_ps(d, f), _mm512_mul_ps(weights.r, d)));
          } else {
            num = weights.numerator(lane_value<Mode>(d, s), s, d);
          }
          v[ch] = weights.divide(num);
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
  for (; i + 16 <= n; i += 16) {
    // Normal and the modes without a block of B are called on whole runs
    // where the alphas are not looked up (comp_blocks asks for no lines ahead
    // of them), and their runs stream from memory: a tile
    // of a layer is 16 KB of its own on the heap, too short for the processor
    // to find the stream before it ends, so the lines 512 pixels ahead are
    // asked for (measured: a folder's normal layers took twice their cached
    // time without, a whole 4096 × 4096 layer 1.6 times).
    if constexpr (!Looked && (Normal || !given)) {
      __builtin_prefetch(src + 4 * i + 2048);
      __builtin_prefetch(dst + 4 * i + 2048);
    }
    step.template operator()<true>(i, __mmask16(0xffff));
  }
  if (i < n) step.template operator()<false>(i, __mmask16((1u << (n - i)) - 1));
}

// The forms blend_run.cpp asks for: normal or not, alphas looked up or not,
// bytes packed by permutes or not.
template void comp_pixels_wide<false, false, false>(uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*,
                                                    const uint8_t*, const uint8_t*, int, int, int);
template void comp_pixels_wide<false, false, true>(uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*,
                                                   const uint8_t*, const uint8_t*, int, int, int);
template void comp_pixels_wide<false, true, false>(uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*,
                                                   const uint8_t*, const uint8_t*, int, int, int);
template void comp_pixels_wide<false, true, true>(uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*,
                                                  const uint8_t*, const uint8_t*, int, int, int);
template void comp_pixels_wide<true, false, false>(uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*,
                                                   const uint8_t*, const uint8_t*, int, int, int);
template void comp_pixels_wide<true, false, true>(uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*,
                                                  const uint8_t*, const uint8_t*, int, int, int);
template void comp_pixels_wide<true, true, false>(uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*,
                                                  const uint8_t*, const uint8_t*, int, int, int);
template void comp_pixels_wide<true, true, true>(uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*,
                                                 const uint8_t*, const uint8_t*, int, int, int);
#define KV_WIDE_FORMS(looked, permutes, mode)                                                                 \
  template void comp_pixels_wide<false, looked, permutes, wide_mode::mode>(                                  \
      uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, int, int, int);
#define KV_BLEND_MODE(name, text)    \
  KV_WIDE_FORMS(false, false, name) \
  KV_WIDE_FORMS(false, true, name)  \
  KV_WIDE_FORMS(true, false, name)  \
  KV_WIDE_FORMS(true, true, name)
#include "raster/blend/blend_modes.inc"
#undef KV_WIDE_FORMS
KV_AVX512_END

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
  const __m512 above_255th = _mm512_set1_ps(0x1.010102p-8f), zero = _mm512_setzero_ps();
  const alpha_fade fade(dst_opacity, src_opacity);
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
        fade.apply(af, bf);
        const comp_weights weights(af, bf);
        const __m512i vb = weights.colour(mb, s[0], _mm512_cvtepi32_ps(_mm512_and_si512(dw, byte))),
                      vg = weights.colour(mg, s[1], _mm512_cvtepi32_ps(_mm512_shuffle_epi8(dw, green))),
                      vr = weights.colour(mr, s[2], _mm512_cvtepi32_ps(_mm512_shuffle_epi8(dw, red)));
        const __m512 l = weights.l;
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
      // Over opaque white (d = 255, a = 255: l = 65025, P = 255b, Q = 0) with
      // values 255 − δ, δ 0 or 1, the formula is ⌊(b (255 − δ) + (255 − b)
      // 255) / 255⌋ = 255 − ⌈b δ / 255⌉, which is 255 − δ where b > 0 and
      // 255 where not (where b = 0 the destination's own pixel, as well),
      // with alpha ⌊65025 / 255⌋ = 255.
      [&](int i, __mmask16 in, __m512i dw, __m512i sw, __m512i w) {
        if (dst_opacity != 255 || _mm512_mask_cmpneq_epi32_mask(in, dw, _mm512_set1_epi32(-1))) return false;
        __m512 af = _mm512_set1_ps(255.0f), bf = _mm512_cvtepi32_ps(_mm512_srli_epi32(sw, 24));
        fade.apply(af, bf);
        const __m512i delta = _mm512_andnot_si512(w, _mm512_set1_epi32(0x010101));
        const __mmask16 painted = _mm512_cmp_ps_mask(bf, zero, _CMP_GT_OQ);
        _mm512_mask_storeu_epi32(out + 4 * i, in, _mm512_mask_sub_epi32(dw, painted, dw, delta));
        return true;
      },
      [&](int index, uint32_t value) {
        uint8_t mode[4];
        std::memcpy(mode, &value, 4);
        const size_t at = 4 * size_t(index);
        comp_pixels<4, given_values, false>(out + at, dst + at, src + at, mode, nullptr, nullptr, 1, dst_opacity,
                                            src_opacity);
      });
}
KV_COLR_VNNI_END
#pragma GCC diagnostic pop
#endif

}  // namespace paint::blend_forms
