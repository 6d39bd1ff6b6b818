// The normal kernel eight pixels at a time with AVX2, the form the dab blit
// runs where the processor has AVX2 but not AVX-512 (brush_kernel_normal_avx512.cpp).
//
// The arithmetic is the plain form's (kernel_normal_plain, the formulas are in
// brush_kernels.cpp) on 32-bit lanes, which wrap as the plain form's unsigned
// values do; every branch is computed and the pixel's own case selected. Only
// the quotient is taken differently: where the plain form divides n by m in
// double, this form and the AVX-512 one multiply by the reciprocal r = 1 / m
// (one division per pixel instead of three) and truncate n × r + 2^-20. That
// is exact: the quotient is used only when S(a) and S(c) are at least 1, where
// m is 511 … 65535 and n / m < 2^23.01, so n × r is within 2^-28.9 of n / m
// (one more rounding of at most 2^-30 for the add, or none where it is fused
// into the multiply); n / m is an integer or at least 1 / m ≥ 2^-16 from the
// next one, and 2^-20 lies well between. The seeded tests compare both forms
// with the plain one.
#include <cstdint>
#include <cstring>

#include "base/cpu_targets.h"
#include "brush/kernels/brush_kernels.h"

#ifdef KV_HAVE_AVX2
#include <immintrin.h>
#endif

namespace paint {

#ifdef KV_HAVE_AVX2

// Everything up to the dispatch is compiled for AVX2 and reached only after the
// processor was asked.
KV_AVX2_BEGIN

namespace {

// The exact double of each unsigned 32-bit lane of the low (hi = false) or
// high half.
inline __m256d to_double(__m256i v, bool hi) {
  const __m128i half = hi ? _mm256_extracti128_si256(v, 1) : _mm256_castsi256_si128(v);
  const __m128i flipped = _mm_xor_si128(half, _mm_set1_epi32(int32_t(0x80000000u)));
  return _mm256_add_pd(_mm256_cvtepi32_pd(flipped), _mm256_set1_pd(2147483648.0));
}

// trunc(n × r + 2^-20) of eight lanes, r the reciprocals of the low and high halves.
inline __m256i quotient(__m256i n, __m256d r_lo, __m256d r_hi) {
  const __m256d nudge = _mm256_set1_pd(1.0 / 1048576);
  const __m128i q_lo = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(to_double(n, false), r_lo), nudge));
  const __m128i q_hi = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(to_double(n, true), r_hi), nudge));
  return _mm256_set_m128i(q_hi, q_lo);
}

// One group of count (1 … 8) pixels from px with coverage c (lanes past count
// hold zero). e is the group's first colour element, or null for one colour
// cs_b, cs_g, cs_r. Lanes past count read and write nothing.
inline void normal_group(be_pixel* px, __m256i c, const uint16_t* e, __m256i cs_b, __m256i cs_g, __m256i cs_r,
                         int count) {
  const __m256i low16 = _mm256_set1_epi32(0xFFFF), zero = _mm256_setzero_si256();
  // s = S(c) = (c × 257 + 127) >> 16
  const __m256i s = _mm256_srli_epi32(
      _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(c, 8), c), _mm256_set1_epi32(127)), 16);
  const __m256i idle = _mm256_cmpeq_epi32(s, zero);
  if (_mm256_movemask_epi8(idle) == -1) return;  // no pixel of the group changes
  // A pixel's A | B << 16 and G | R << 16 words, and a colour element's B | G << 16 and R | x << 16.
  const __m256i pixel_words = _mm256_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21);
  const __m256i element_words = _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14);
  const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  const int* base = reinterpret_cast<const int*>(px);
  const __m256i ab = _mm256_mask_i32gather_epi32(zero, base, pixel_words, lanes, 4);
  const __m256i gr = _mm256_mask_i32gather_epi32(zero, base + 1, pixel_words, lanes, 4);
  if (e) {
    const int* w = reinterpret_cast<const int*>(e);
    const __m256i bg = _mm256_mask_i32gather_epi32(zero, w, element_words, lanes, 4);
    cs_b = _mm256_and_si256(bg, low16);
    cs_g = _mm256_srli_epi32(bg, 16);
    cs_r = _mm256_and_si256(_mm256_mask_i32gather_epi32(zero, w + 1, element_words, lanes, 4), low16);
  }
  const __m256i a = _mm256_and_si256(ab, low16), b = _mm256_srli_epi32(ab, 16);
  const __m256i g = _mm256_and_si256(gr, low16), r = _mm256_srli_epi32(gr, 16);
  // t = S(a); A = over16(a, c) = ((a + c) × 65536 − a × c) >> 16
  const __m256i t = _mm256_srli_epi32(
      _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(a, 8), a), _mm256_set1_epi32(127)), 16);
  const __m256i A = _mm256_srli_epi32(
      _mm256_sub_epi32(_mm256_slli_epi32(_mm256_add_epi32(a, c), 16), _mm256_mullo_epi32(a, c)), 16);
  // h = (t s × 257 + 128) >> 8, m = (t + s) × 256 − h, k = t × 256 − h; then
  // n = s × 256 × Cs + Cd × k + 65534 for each channel.
  const __m256i ts = _mm256_mullo_epi32(t, s);
  const __m256i h = _mm256_srli_epi32(
      _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(ts, 8), ts), _mm256_set1_epi32(128)), 8);
  const __m256i m = _mm256_sub_epi32(_mm256_slli_epi32(_mm256_add_epi32(t, s), 8), h);
  const __m256i k = _mm256_sub_epi32(_mm256_slli_epi32(t, 8), h);
  const __m256i s256 = _mm256_slli_epi32(s, 8), bias = _mm256_set1_epi32(65534);
  auto numerator = [&](__m256i cs, __m256i cd) {
    return _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(s256, cs), _mm256_mullo_epi32(cd, k)), bias);
  };
  // Lanes that keep their quotient have m ≥ 511; the others may have m = 0.
  const __m256i m1 = _mm256_max_epi32(m, _mm256_set1_epi32(1));
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d r_lo = _mm256_div_pd(one, _mm256_cvtepi32_pd(_mm256_castsi256_si128(m1)));
  const __m256d r_hi = _mm256_div_pd(one, _mm256_cvtepi32_pd(_mm256_extracti128_si256(m1, 1)));
  const __m256i qb = quotient(numerator(cs_b, b), r_lo, r_hi);
  const __m256i qg = quotient(numerator(cs_g, g), r_lo, r_hi);
  const __m256i qr = quotient(numerator(cs_r, r), r_lo, r_hi);
  // S(a) = 0 takes the source; A = 0 keeps the channels; S(c) = 0 keeps the pixel.
  const __m256i bare = _mm256_cmpeq_epi32(t, zero), clear = _mm256_cmpeq_epi32(A, zero);
  auto pick = [&](__m256i q, __m256i cs, __m256i cd) {
    const __m256i v = _mm256_blendv_epi8(_mm256_blendv_epi8(q, cd, clear), cs, bare);
    return _mm256_and_si256(_mm256_blendv_epi8(v, cd, idle), low16);
  };
  const __m256i a2 = _mm256_blendv_epi8(A, a, idle);
  const __m256i ab2 = _mm256_or_si256(a2, _mm256_slli_epi32(pick(qb, cs_b, b), 16));
  const __m256i gr2 = _mm256_or_si256(pick(qg, cs_g, g), _mm256_slli_epi32(pick(qr, cs_r, r), 16));
  // Back to the pixels' first eight bytes; their flag bytes stay.
  const __m256i p0 = _mm256_unpacklo_epi32(ab2, gr2);  // pixels 0, 1 | 4, 5
  const __m256i p1 = _mm256_unpackhi_epi32(ab2, gr2);  // pixels 2, 3 | 6, 7
  const __m128i pairs[4] = {_mm256_castsi256_si128(p0), _mm256_castsi256_si128(p1),
                            _mm256_extracti128_si256(p0, 1), _mm256_extracti128_si256(p1, 1)};
  for (int j = 0; j < count; ++j) {
    const __m128i pair = pairs[j >> 1];
    _mm_storel_epi64(reinterpret_cast<__m128i*>(px + j), (j & 1) ? _mm_unpackhi_epi64(pair, pair) : pair);
  }
}

void normal_rows_avx2(kernel_row& row) {
  be_pixel* px = row.pixels;
  const uint16_t* cov = row.coverage;
  const uint16_t* src = row.color_source;
  const int stride = row.color_stride;
  const int n = row.count;
  const __m256i cs_b = _mm256_set1_epi32(src[0]), cs_g = _mm256_set1_epi32(src[1]),
                cs_r = _mm256_set1_epi32(src[2]);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i c = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cov + i)));
    normal_group(px + i, c, stride ? src + size_t(i) * stride : nullptr, cs_b, cs_g, cs_r, 8);
  }
  if (i < n) {
    uint16_t tail[8] = {};
    std::memcpy(tail, cov + i, sizeof(uint16_t) * size_t(n - i));
    const __m256i c = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tail)));
    normal_group(px + i, c, stride ? src + size_t(i) * stride : nullptr, cs_b, cs_g, cs_r, n - i);
  }
}

}  // namespace

KV_AVX2_END

bool kernel_normal_avx2(kernel_row& row) {
  if (!kv_cpu_has_avx2() || (row.color_stride != 0 && row.color_stride != 4)) return false;
  if (row.count > 0) normal_rows_avx2(row);
  return true;
}

#else

bool kernel_normal_avx2(kernel_row&) { return false; }

#endif

}  // namespace paint
