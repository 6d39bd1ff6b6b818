// The layer run's AVX-512 forms (blend_layer_run.h): the normal run, the runs
// of the separable modes, and the colour mode painted in the steps that find
// its values, reached only where blend_mode::colr_has_byte_dot_products().
#include <algorithm>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "raster/blend/blend_fast_modes.h"
#include "raster/blend/blend_layer_run_forms.h"
#include "raster/blend/colr_steps.h"

namespace paint {

using blend_fast::u16;

#if KV_HAVE_AVX2
// GCC 12 takes the intrinsics' undefined upper operands for uninitialised reads.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#ifndef __clang__  // a GCC warning only
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
KV_AVX512_BEGIN
namespace {

// ⌊x / 255⌋ in 16-bit lanes, for every x up to 65535: (x × 0x8081) >> 23, the
// high half of a 16-bit product shifted by 7 (x × 127 / (255 × 2^23) < 1/256
// is less than the least distance 1/255 from x / 255 up to the next integer).
KV_ALWAYS_INLINE __m512i div255_lanes(__m512i x) {
  return _mm512_srli_epi16(_mm512_mulhi_epu16(x, _mm512_set1_epi16(int16_t(0x8081))), 7);
}

// The alphas of the run's pixels i … i + 15, each in the low byte of its
// 32-bit lane (the lane's other bytes 0), faded to ⌊α o / 255⌋ where the layer
// is; read so that nothing past the run's last alpha is touched.
KV_ALWAYS_INLINE __m512i step_alphas(const uint8_t* alpha, int alpha_stride, int i, int left, __mmask16 in,
                                     bool faded, __m512i faded_by) {
  __m512i a;
  if (alpha_stride == 4) {
    a = left > 16 ? _mm512_loadu_si512(alpha + 4 * i)
                  : _mm512_maskz_loadu_epi8(_pdep_u64(in, 0x1111111111111111ull), alpha + 4 * i);
  } else if (alpha_stride == 1) {
    a = _mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(in, alpha + i));
  } else {
    alignas(64) int32_t lanes[16] = {};
    for (int j = 0; j < 16 && j < left; ++j) lanes[j] = alpha[size_t(i + j) * alpha_stride];
    a = _mm512_load_si512(lanes);
  }
  a = _mm512_and_si512(a, _mm512_set1_epi32(255));
  return faded ? div255_lanes(_mm512_mullo_epi16(a, faded_by)) : a;
}

// The run family in 16 pixels a step: Paint::step(d, s, a) paints the step's
// 64 bytes, with a the α of each pixel in the low byte of its 32-bit lane.
template <class Paint>
KV_ALWAYS_INLINE void run_steps(uint8_t* dst, const uint8_t* under, const uint8_t* src, const uint8_t* alpha,
                                int alpha_stride, int count, int opacity) {
  opacity = std::clamp(opacity, 0, 255);
  const bool faded = opacity < 255;
  const __m512i faded_by = _mm512_set1_epi16(int16_t(opacity));
  for (int i = 0; i < count; i += 16) {
    // A whole step, or the run's last pixels under a mask: nothing past the
    // run is read or written.
    const int left = count - i;
    const __mmask16 in = left >= 16 ? __mmask16(0xffff) : __mmask16((1u << left) - 1);
    // Memory a few steps ahead: layers stream through here.
    __builtin_prefetch(src + 4 * i + 2048);
    __builtin_prefetch(under + 4 * i + 2048, 1);
    const __m512i a = step_alphas(alpha, alpha_stride, i, left, in, faded, faded_by);
    const __m512i d = _mm512_maskz_loadu_epi32(in, under + 4 * i), s = _mm512_maskz_loadu_epi32(in, src + 4 * i);
    _mm512_mask_storeu_epi32(dst + 4 * i, in, Paint::step(d, s, a));
  }
}

// A step painted in 16-bit lanes: Half::paint(d, s, a) paints one half of the
// step's bytes, each in a lane (d and s the destination's and source's bytes,
// a the α of its pixel on the colour bytes and 0 on the alpha byte, on which
// every Half below gives d back, so the alpha byte stays). The bytes go to
// 16-bit lanes and back by unpacking and packing within 128-bit lanes, which
// puts them back in order.
template <class Half>
struct unpacked {
  static KV_ALWAYS_INLINE __m512i step(__m512i d, __m512i s, __m512i a) {
    const __m512i zero = _mm512_setzero_si512();
    // Byte 0 of each 32-bit lane onto the lane's three colour bytes.
    const __m512i spread = _mm512_set4_epi32(int32_t(0x800c0c0cu), int32_t(0x80080808u), int32_t(0x80040404u),
                                             int32_t(0x80000000u));
    a = _mm512_shuffle_epi8(a, spread);
    const __m512i lo =
        Half::paint(_mm512_unpacklo_epi8(d, zero), _mm512_unpacklo_epi8(s, zero), _mm512_unpacklo_epi8(a, zero));
    const __m512i hi =
        Half::paint(_mm512_unpackhi_epi8(d, zero), _mm512_unpackhi_epi8(s, zero), _mm512_unpackhi_epi8(a, zero));
    return _mm512_packus_epi16(lo, hi);
  }
};

// The separable modes in 16-bit lanes (d and s each 0 … 255), each the same
// values as its form in blend_fast_modes.h, and how it is painted:
//   value  f gives B:              d = ⌊(α B + (255 − α) d) / 255⌋;
//   up     f gives B − d >= 0:     d = d + ⌊α (B − d) / 255⌋,
//          the same, since 255 d is a multiple of 255;
//   down   f gives d − B >= 0:     d = d − ⌈α (d − B) / 255⌉ = d − ⌊(α (d − B) + 254) / 255⌋,
//          the same for the same reason.
// Both deltas need one product less than the value (each α (B − d) <= 65025,
// and + 254 stays within 65535). A mode whose value would be found with one
// more step than its delta takes the value.
enum class paint_kind { value, up, down };

namespace lanes {

inline __m512i c16(int v) { return _mm512_set1_epi16(int16_t(v)); }

// ⌊n / q⌋ for n, q in 16-bit lanes (q >= 1), taken in float as
// blend_fast::fdiv takes it: unpacked into 32-bit lanes and packed back.
KV_ALWAYS_INLINE __m512i fdiv_half(__m512i n, __m512i q) {
  return _mm512_cvttps_epi32(_mm512_div_ps(_mm512_cvtepi32_ps(n), _mm512_cvtepi32_ps(q)));
}
KV_ALWAYS_INLINE __m512i fdiv(__m512i n, __m512i q) {
  const __m512i zero = _mm512_setzero_si512();
  return _mm512_packus_epi32(fdiv_half(_mm512_unpacklo_epi16(n, zero), _mm512_unpacklo_epi16(q, zero)),
                             fdiv_half(_mm512_unpackhi_epi16(n, zero), _mm512_unpackhi_epi16(q, zero)));
}

// Hard light: with x the test channel (s) and m = 255 where x >= 128
// (else 0), m ^ ⌊2 (d ^ m)(s ^ m) / 255⌋ (blend_fast::light); for bytes,
// y ^ 255 = 255 − y. ⌊2p / 255⌋ = ⌊p × 0x8081 / 2^22⌋ for 2p <= 65535.
KV_ALWAYS_INLINE __m512i light(__m512i d, __m512i s, __m512i x) {
  const __mmask32 m = _mm512_cmpge_epu16_mask(x, c16(128));
  const __m512i dm = _mm512_mask_sub_epi16(d, m, c16(255), d), sm = _mm512_mask_sub_epi16(s, m, c16(255), s);
  const __m512i g = _mm512_srli_epi16(_mm512_mulhi_epu16(_mm512_mullo_epi16(dm, sm), c16(0x8081)), 6);
  return _mm512_mask_sub_epi16(g, m, c16(255), g);
}

// linear dodge: B − d = min(d + s, 255) − d = min(s, 255 − d)
struct lddg {
  static constexpr paint_kind kind = paint_kind::up;
  static KV_ALWAYS_INLINE __m512i f(__m512i d, __m512i s) { return _mm512_min_epu16(s, _mm512_sub_epi16(c16(255), d)); }
};
// subtract: d − B = d − max(d − s, 0) = min(d, s)
struct sub {
  static constexpr paint_kind kind = paint_kind::down;
  static KV_ALWAYS_INLINE __m512i f(__m512i d, __m512i s) { return _mm512_min_epu16(d, s); }
};
struct mul {
  static constexpr paint_kind kind = paint_kind::value;
  static KV_ALWAYS_INLINE __m512i f(__m512i d, __m512i s) { return div255_lanes(_mm512_mullo_epi16(d, s)); }
};
// screen: B − d = s − ⌊d s / 255⌋ (blend_fast::scrn)
struct scrn {
  static constexpr paint_kind kind = paint_kind::up;
  static KV_ALWAYS_INLINE __m512i f(__m512i d, __m512i s) {
    return _mm512_sub_epi16(s, div255_lanes(_mm512_mullo_epi16(d, s)));
  }
};
// overlay: painted in a step of its own (over_step below)
struct over {};
struct hlit {
  static constexpr paint_kind kind = paint_kind::value;
  static KV_ALWAYS_INLINE __m512i f(__m512i d, __m512i s) { return light(d, s, s); }
};
// vivid light (blend_fast::vlit), its two quotients taken as one: s >= 128
// divides 255 d by 510 − 2s, s < 128 divides 255 (d + 2s − 255) by 2s; each
// where the mode takes it, else 255 and 0.
struct vlit {
  static constexpr paint_kind kind = paint_kind::value;
  static KV_ALWAYS_INLINE __m512i f(__m512i d, __m512i s) {
    const __mmask32 high = _mm512_cmpge_epu16_mask(s, c16(128));
    const __m512i s2 = _mm512_add_epi16(s, s), t = _mm512_add_epi16(d, s2);
    const __m512i den = _mm512_mask_sub_epi16(s2, high, c16(510), s2);
    const __m512i num = _mm512_mullo_epi16(_mm512_mask_mov_epi16(_mm512_sub_epi16(t, c16(255)), high, d), c16(255));
    const __m512i q = fdiv(num, _mm512_max_epu16(den, c16(1)));
    const __mmask32 taken = (high & _mm512_cmplt_epu16_mask(d, den)) | (~high & _mm512_cmpgt_epu16_mask(t, c16(255)));
    return _mm512_mask_mov_epi16(_mm512_maskz_mov_epi16(high, c16(255)), taken, q);
  }
};
// linear light: d + 2s − 255 limited to 0 … 255
struct llit {
  static constexpr paint_kind kind = paint_kind::value;
  static KV_ALWAYS_INLINE __m512i f(__m512i d, __m512i s) {
    const __m512i t = _mm512_add_epi16(d, _mm512_add_epi16(s, s));
    return _mm512_min_epu16(_mm512_subs_epu16(t, c16(255)), c16(255));
  }
};
// pin light: s >= 128 ? max(d, 2s − 255) : min(d, 2s)
struct plit {
  static constexpr paint_kind kind = paint_kind::value;
  static KV_ALWAYS_INLINE __m512i f(__m512i d, __m512i s) {
    const __m512i s2 = _mm512_add_epi16(s, s);
    const __m512i hi = _mm512_max_epu16(d, _mm512_subs_epu16(s2, c16(255))), lo = _mm512_min_epu16(d, s2);
    return _mm512_mask_mov_epi16(lo, _mm512_cmpge_epu16_mask(s, c16(128)), hi);
  }
};
// colour dodge (blend_fast::div): 255 where 256 d >= 255 (256 − s), else ⌊256 d / (256 − s)⌋
struct div {
  static constexpr paint_kind kind = paint_kind::value;
  static KV_ALWAYS_INLINE __m512i f(__m512i d, __m512i s) {
    const __m512i den = _mm512_sub_epi16(c16(256), s), d256 = _mm512_slli_epi16(d, 8);
    const __mmask32 full = _mm512_cmpge_epu16_mask(d256, _mm512_mullo_epi16(den, c16(255)));
    return _mm512_mask_mov_epi16(fdiv(d256, den), full, c16(255));
  }
};
// colour burn (blend_fast::idiv): d + s < 255 ? 0 : s > 0 ? 255 − ⌊255 (255 − d) / s⌋ : 255
struct idiv {
  static constexpr paint_kind kind = paint_kind::value;
  static KV_ALWAYS_INLINE __m512i f(__m512i d, __m512i s) {
    const __m512i q = _mm512_sub_epi16(
        c16(255), fdiv(_mm512_mullo_epi16(_mm512_sub_epi16(c16(255), d), c16(255)), _mm512_max_epu16(s, c16(1))));
    const __m512i r = _mm512_mask_mov_epi16(c16(255), _mm512_test_epi16_mask(s, s), q);
    return _mm512_maskz_mov_epi16(_mm512_cmpge_epu16_mask(_mm512_add_epi16(d, s), c16(255)), r);
  }
};
// linear burn: d − B = d − max(d + s − 255, 0) = min(d, 255 − s)
struct lbrn {
  static constexpr paint_kind kind = paint_kind::down;
  static KV_ALWAYS_INLINE __m512i f(__m512i d, __m512i s) { return _mm512_min_epu16(d, _mm512_sub_epi16(c16(255), s)); }
};
// darken: d − min(d, s) = max(d − s, 0)
struct dark {
  static constexpr paint_kind kind = paint_kind::down;
  static KV_ALWAYS_INLINE __m512i f(__m512i d, __m512i s) { return _mm512_subs_epu16(d, s); }
};
// lighten: max(d, s) − d = max(s − d, 0)
struct lite {
  static constexpr paint_kind kind = paint_kind::up;
  static KV_ALWAYS_INLINE __m512i f(__m512i d, __m512i s) { return _mm512_subs_epu16(s, d); }
};
struct diff {
  static constexpr paint_kind kind = paint_kind::value;
  static KV_ALWAYS_INLINE __m512i f(__m512i d, __m512i s) { return _mm512_abs_epi16(_mm512_sub_epi16(d, s)); }
};
// exclusion: ⌊((255 − s) d + (255 − d) s) / 255⌋, the sum at most 65025
struct smud {
  static constexpr paint_kind kind = paint_kind::value;
  static KV_ALWAYS_INLINE __m512i f(__m512i d, __m512i s) {
    return div255_lanes(_mm512_add_epi16(_mm512_mullo_epi16(_mm512_sub_epi16(c16(255), s), d),
                                         _mm512_mullo_epi16(_mm512_sub_epi16(c16(255), d), s)));
  }
};

}  // namespace lanes

// One half of a step of a separable mode (see paint_kind).
template <class Mode>
struct mode_half {
  static KV_ALWAYS_INLINE __m512i paint(__m512i d, __m512i s, __m512i a) {
    const __m512i m = Mode::f(d, s);
    if constexpr (Mode::kind == paint_kind::up)
      return _mm512_add_epi16(d, div255_lanes(_mm512_mullo_epi16(a, m)));
    else if constexpr (Mode::kind == paint_kind::down)
      return _mm512_sub_epi16(d, div255_lanes(_mm512_add_epi16(_mm512_mullo_epi16(a, m), lanes::c16(254))));
    else
      return div255_lanes(
          _mm512_add_epi16(_mm512_mullo_epi16(a, m), _mm512_mullo_epi16(d, _mm512_sub_epi16(lanes::c16(255), a))));
  }
};

// Normal: d = div255(d (255 − α) + s α).
struct normal_half {
  static KV_ALWAYS_INLINE __m512i paint(__m512i d, __m512i s, __m512i a) {
    return div255_lanes(
        _mm512_add_epi16(_mm512_mullo_epi16(a, s), _mm512_mullo_epi16(d, _mm512_sub_epi16(lanes::c16(255), a))));
  }
};

// Overlay's step, in the step's bytes as they stand (no unpacking). With m =
// 255 where d >= 128 (else 0), x ^ m = 255 − x or x, and g = ⌊2 (d ^ m)(s ^ m)
// / 255⌋, overlay is B = g ^ m (blend_fast::light), and
//   B − d = ±(g − (d ^ m)), + where d < 128, − where d >= 128,
// lies within −127 … 127: g is at most 2 (d ^ m) with d ^ m <= 127. So is
// α (B − d) within the signed 16-bit range, and the run formula is
//   d + ⌊α (B − d) / 255⌋ = d + ⌊(α (B − d) + 32640) / 255⌋ − 128,
// the quotient now of a number within 255 … 65025. The products of a byte
// that fits a signed byte with one that does not come from vpmaddubsw, which
// sums the products of a pair of bytes into a 16-bit lane: one operand with
// its odd bytes (or even bytes) cleared gives each pair's even (odd) product
// alone; the quotients of the even lanes go to their low bytes by a shift,
// those of the odd lanes to their high bytes, and a byte blend joins them.
// ⌊2p / 255⌋ = ⌊p × 0x8081 / 2^22⌋ (a shift of 6 after the high product), and
// q << 8 for q = the high product >> 6 or >> 7 is that product << 2 or << 1
// with the low byte dropped. The alpha byte gets α = 0: B − d is then
// multiplied by 0 and its byte stays.
struct over_step {
  static KV_ALWAYS_INLINE __m512i step(__m512i d, __m512i s, __m512i a) {
    const __m512i zero = _mm512_setzero_si512(), full = _mm512_set1_epi8(-1), magic = lanes::c16(0x8081);
    const __m512i even = _mm512_set1_epi16(0x00ff), odd = _mm512_set1_epi16(int16_t(0xff00));
    constexpr __mmask64 odd_bytes = 0xaaaaaaaaaaaaaaaaull;
    // α onto the pixel's blue and red bytes, and onto its green byte.
    const __m512i a_even = _mm512_shuffle_epi8(a, _mm512_set4_epi32(int32_t(0x800c800cu), int32_t(0x80088008u),
                                                                     int32_t(0x80048004u), int32_t(0x80008000u)));
    const __m512i a_odd = _mm512_shuffle_epi8(a, _mm512_set4_epi32(int32_t(0x80800c80u), int32_t(0x80800880u),
                                                                    int32_t(0x80800480u), int32_t(0x80800080u)));
    const __mmask64 m = _mm512_movepi8_mask(d);
    const __m512i dm = _mm512_mask_sub_epi8(d, m, full, d), sm = _mm512_mask_sub_epi8(s, m, full, s);
    const __m512i p_even = _mm512_mulhi_epu16(_mm512_maddubs_epi16(_mm512_and_si512(sm, even), dm), magic);
    const __m512i p_odd = _mm512_mulhi_epu16(_mm512_maddubs_epi16(_mm512_and_si512(sm, odd), dm), magic);
    const __m512i g = _mm512_mask_blend_epi8(odd_bytes, _mm512_srli_epi16(p_even, 6), _mm512_slli_epi16(p_odd, 2));
    const __m512i e = _mm512_sub_epi8(g, dm), step = _mm512_mask_sub_epi8(e, m, zero, e);  // B − d
    const __m512i bias = lanes::c16(32640);
    const __m512i q_even = _mm512_mulhi_epu16(_mm512_add_epi16(_mm512_maddubs_epi16(a_even, step), bias), magic);
    const __m512i q_odd = _mm512_mulhi_epu16(_mm512_add_epi16(_mm512_maddubs_epi16(a_odd, step), bias), magic);
    const __m512i q = _mm512_mask_blend_epi8(odd_bytes, _mm512_srli_epi16(q_even, 7), _mm512_add_epi16(q_odd, q_odd));
    // d + q − 128, in bytes: + 128 and − 128 are alike modulo 256.
    return _mm512_xor_si512(_mm512_add_epi8(d, q), _mm512_set1_epi8(int8_t(0x80)));
  }
};

// The step of each separable mode: overlay's own, the others' in 16-bit lanes.
template <class Mode>
struct step_of : unpacked<mode_half<Mode>> {};
template <>
struct step_of<lanes::over> : over_step {};

}  // namespace

void blend_forms::normal_run_avx512(uint8_t* dst, const uint8_t* under, const uint8_t* src, const uint8_t* alpha,
                                    int alpha_stride, int count, int opacity) {
  run_steps<unpacked<normal_half>>(dst, under, src, alpha, alpha_stride, count, opacity);
}

#define KV_BLEND_MODE(name, text)                                                                            \
  void blend_forms::name##_run_avx512(uint8_t* dst, const uint8_t* under, const uint8_t* src,                \
                                      const uint8_t* alpha, int alpha_stride, int count, int opacity) {      \
    run_steps<step_of<lanes::name>>(dst, under, src, alpha, alpha_stride, count, opacity);                  \
  }
#include "raster/blend/blend_modes.inc"
KV_AVX512_END
#pragma GCC diagnostic pop

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#ifndef __clang__  // a GCC warning only
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
KV_COLR_VNNI_BEGIN
// The run painted in the steps that find the colour values (colour pixels):
// run_lanes' formula with B from the registers, in 16-bit lanes
// (blend_mode::mix_bytes_wide); the alpha byte gets α = 0 and stays. The pixels whose values the doubles settle later are left as
// they are by the steps and painted one by one once settled.
void blend_forms::colr_run_fused(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride,
                                 int count, int opacity) {
  opacity = std::clamp(opacity, 0, 255);
  const __m512i faded_by = _mm512_set1_epi16(int16_t(opacity));
  // α from each lane's low byte onto its three colour bytes.
  const __m512i spread = _mm512_set4_epi32(int32_t(0x800c0c0cu), int32_t(0x80080808u), int32_t(0x80040404u),
                                           int32_t(0x80000000u));
  const bool faded = opacity < 255;
  auto faded_alpha = [&](int32_t a) { return faded ? int32_t(blend_fast::d255(u16(a * opacity))) : a; };
  // The step's alphas, read so that no byte past the run's last alpha is
  // touched.
  auto alphas = [&](int i, __mmask16 in) __attribute__((always_inline)) {
    return step_alphas(alpha, alpha_stride, i, count - i, in, faded, faded_by);
  };
  blend_mode::colr_steps<false>(
      dst, src, count,
      [&](int i, __mmask16 in, __mmask16 settled, __m512i dw, __m512i, const __m512*, __m512i b, __m512i g, __m512i r) {
        const __m512i w = _mm512_ternarylogic_epi32(b, _mm512_slli_epi32(g, 8), _mm512_slli_epi32(r, 16), 0xfe);
        const __m512i aw = _mm512_shuffle_epi8(alphas(i, in), spread);
        _mm512_mask_storeu_epi32(dst + 4 * i, settled, blend_mode::mix_bytes_wide(dw, w, aw));
      },
      // Over white (d = 255) with values 255 − δ, δ 0 or 1, the run formula
      // is ⌊(α (255 − δ) + (255 − α) 255) / 255⌋ = 255 − ⌈α δ / 255⌉, which
      // is 255 − δ where α > 0 and 255 where not.
      [&](int i, __mmask16 in, __m512i dw, __m512i, __m512i w) {
        const __m512i a = alphas(i, in), delta = _mm512_andnot_si512(w, _mm512_set1_epi32(0x010101));
        _mm512_mask_storeu_epi32(dst + 4 * i, in, _mm512_mask_sub_epi32(dw, _mm512_test_epi32_mask(a, a), dw, delta));
        return true;
      },
      [&](int index, uint32_t value) {
        const int32_t a = faded_alpha(alpha[size_t(index) * alpha_stride]);
        uint8_t* px = dst + 4 * size_t(index);
        for (int c = 0; c < 3; ++c) {
          const int32_t m = int32_t(value >> 8 * c & 255);
          px[c] = uint8_t(blend_fast::d255(u16(a * m + px[c] * (255 - a))));
        }
      });
}
KV_COLR_VNNI_END
#pragma GCC diagnostic pop
#endif

}  // namespace paint
