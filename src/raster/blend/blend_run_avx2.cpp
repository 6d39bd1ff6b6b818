// The compositing run's AVX2 form of normal (blend_run_forms.h).
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "raster/blend/blend_run_forms.h"

namespace paint::blend_forms {

#if KV_HAVE_AVX2
// The processor runs the normal kernel's AVX2 form, which needs FMA too (asked once).
bool has_avx2_fma() {
  static const bool yes = kv_cpu_has_avx2() && __builtin_cpu_supports("fma");
  return yes;
}

// GCC 12 takes the intrinsics' undefined upper operands for uninitialised reads.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#ifndef __clang__  // a GCC warning only
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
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
    comp_pixels<4, blend_fast::normal, Looked>(out + 4 * i, dst + 4 * i, src + 4 * i, nullptr,
                                               Looked ? a_looked + i : nullptr, Looked ? b_looked + i : nullptr,
                                               n - i, dst_opacity, src_opacity);
}

template void comp_normal_avx2<false>(uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, int,
                                      int, int);
template void comp_normal_avx2<true>(uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, int,
                                     int, int);
KV_AVX2_FMA_END
#pragma GCC diagnostic pop
#endif

}  // namespace paint::blend_forms
