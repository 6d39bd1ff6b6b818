// The grey edition's normal kernel eight pixels at a time with AVX2, the form
// kernel_normal_grey runs where the processor has AVX2 but not AVX-512
// (brush_kernel_normal_rows_avx512.cpp has that one).
//
// The arithmetic is the plain form's (kernel_normal_grey_plain; the formula is
// in brush_kernel_normal_grey.cpp) on 32-bit lanes, which wrap as the plain
// form's unsigned values do; every branch is computed and each pixel's own
// case selected. Only the quotient is taken differently: n and m become
// doubles (both exact: n < 2^32, m ≤ 2^16) and the double quotient, rounded to
// nearest, is truncated. That is floor(n / m) exactly: the quotient is kept
// only where v ≥ 1 and h ≥ 1, where m = 65536 − (256 − v) × (256 − h) is
// 511 … 65536, so n / m < 2^23.01 and its rounding moves it by at most half a
// unit of its last place, 2^-30; a whole quotient stays whole, and one that is
// not lies at least 1 / m ≥ 2^-16 below the next integer, which the rounding
// cannot reach. The seeded tests compare this form with the plain one.
#include <cstdint>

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

// A namespace of its own: a unity batch shares the unnamed one with the
// colour editions' AVX2 form, whose helpers have the same names.
namespace {
namespace grey8 {

// S(x) = (x × 257 + 127) >> 16
inline __m256i scale256(__m256i x) {
  return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(x, 8), x), _mm256_set1_epi32(127)),
                           16);
}

// The exact doubles of the unsigned 32-bit lanes 0 … 3 (hi = false) or 4 … 7.
inline __m256d to_double(__m256i v, bool hi) {
  const __m128i half = hi ? _mm256_extracti128_si256(v, 1) : _mm256_castsi256_si128(v);
  const __m128i flipped = _mm_xor_si128(half, _mm_set1_epi32(int32_t(0x80000000u)));
  return _mm256_add_pd(_mm256_cvtepi32_pd(flipped), _mm256_set1_pd(2147483648.0));
}

// floor(n / m) of eight lanes whose m is 1 … 65536 (see the top).
inline __m256i quotient(__m256i n, __m256i m) {
  const __m128i lo = _mm256_cvttpd_epi32(_mm256_div_pd(to_double(n, false), to_double(m, false)));
  const __m128i hi = _mm256_cvttpd_epi32(_mm256_div_pd(to_double(n, true), to_double(m, true)));
  return _mm256_set_m128i(hi, lo);
}

// Words 0 … count − 1 (count 1 … 7) of w in a register's first lanes, the
// others 0, built in the register: copied to memory and loaded back as one
// vector, they would wait for the copy's stores to drain.
inline __m128i tail_words(const uint16_t* w, int count) {
  __m128i v = _mm_setzero_si128();
  switch (count) {
    case 7: v = _mm_insert_epi16(v, w[6], 6); [[fallthrough]];
    case 6: v = _mm_insert_epi16(v, w[5], 5); [[fallthrough]];
    case 5: v = _mm_insert_epi16(v, w[4], 4); [[fallthrough]];
    case 4: v = _mm_insert_epi16(v, w[3], 3); [[fallthrough]];
    case 3: v = _mm_insert_epi16(v, w[2], 2); [[fallthrough]];
    case 2: v = _mm_insert_epi16(v, w[1], 1); [[fallthrough]];
    default: v = _mm_insert_epi16(v, w[0], 0);
  }
  return v;
}

// A group of eight pixels from px with coverage c (lanes past the row's end
// hold 0) and the grey painted S of each; Full groups are read with three
// loads, the row's last count (1 … 7) pixels with masked gathers, so that
// nothing past the row is read or written.
template <bool Full>
inline void grey_group(be_pixel* px, __m256i c, __m256i S, int count) {
  const __m256i zero = _mm256_setzero_si256(), low16 = _mm256_set1_epi32(0xFFFF);
  const __m256i v = scale256(c);
  const __m256i idle = _mm256_cmpeq_epi32(v, zero);
  if (_mm256_movemask_epi8(idle) == -1) return;  // no pixel of the group changes
  // Lane i takes the pixel's dwords 3i, A | G << 16 (ab), and 3i + 1, G | R
  // << 16 (gr, which unpainted pixels keep): the 24 dwords of eight pixels
  // are three loads, dwords 0, 3, 6 and 1, 4, 7 of the first, and so on.
  __m256i ab, gr;
  if (Full) {
    const __m256i* p = reinterpret_cast<const __m256i*>(px);
    const __m256i l0 = _mm256_loadu_si256(p), l1 = _mm256_loadu_si256(p + 1), l2 = _mm256_loadu_si256(p + 2);
    const __m256i pick_ab = _mm256_setr_epi32(0, 3, 6, 1, 4, 7, 2, 5);  // lanes 0 … 2, 3 … 5, 6 … 7
    const __m256i pick_gr = _mm256_setr_epi32(1, 4, 7, 2, 5, 0, 3, 6);  // lanes 0 … 2, 3 … 4, 5 … 7
    ab = _mm256_permutevar8x32_epi32(l0, pick_ab);
    ab = _mm256_blend_epi32(ab, _mm256_permutevar8x32_epi32(l1, pick_ab), 0x38);
    ab = _mm256_blend_epi32(ab, _mm256_permutevar8x32_epi32(l2, pick_ab), 0xC0);
    gr = _mm256_permutevar8x32_epi32(l0, pick_gr);
    gr = _mm256_blend_epi32(gr, _mm256_permutevar8x32_epi32(l1, pick_gr), 0x18);
    gr = _mm256_blend_epi32(gr, _mm256_permutevar8x32_epi32(l2, pick_gr), 0xE0);
  } else {
    const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i dwords = _mm256_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21);
    const int* base = reinterpret_cast<const int*>(px);
    ab = _mm256_mask_i32gather_epi32(zero, base, dwords, lanes, 4);
    gr = _mm256_mask_i32gather_epi32(zero, base + 1, dwords, lanes, 4);
  }
  const __m256i a = _mm256_and_si256(ab, low16), G = _mm256_srli_epi32(ab, 16);
  // h = S(a); A = over16(a, c) = ((a + c) × 65536 − a × c) >> 16, which is at
  // least 1 where the pixel is painted (c ≥ 255), so the plain form's case
  // A = 0 (the grey kept) never arises here.
  const __m256i h = scale256(a);
  const __m256i A = _mm256_srli_epi32(
      _mm256_sub_epi32(_mm256_slli_epi32(_mm256_add_epi32(a, c), 16), _mm256_mullo_epi32(a, c)), 16);
  // w = h × (256 − v), both at most 256: one multiply-add of their low words.
  // m = v × 256 + w, n = v × 256 × S + w × G + 32768 (wrapping as the plain form's).
  const __m256i w = _mm256_madd_epi16(h, _mm256_sub_epi32(_mm256_set1_epi32(256), v));
  const __m256i v256 = _mm256_slli_epi32(v, 8);
  const __m256i m = _mm256_add_epi32(v256, w);
  const __m256i n =
      _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(v256, S), _mm256_mullo_epi32(w, G)), _mm256_set1_epi32(32768));
  // Lanes that keep their quotient have m ≥ 511; the others may have m = 0.
  const __m256i q = quotient(n, _mm256_max_epi32(m, _mm256_set1_epi32(1)));
  // h = 0 takes the grey painted; the quotient is kept to 16 bits, as the
  // plain form's cast keeps it (greys above 65280 can take it past 65535).
  const __m256i grey = _mm256_and_si256(_mm256_blendv_epi8(q, S, _mm256_cmpeq_epi32(h, zero)), low16);
  // A | G << 16 and G | G << 16 where painted, the pixel's own elsewhere.
  const __m256i ab2 = _mm256_blendv_epi8(_mm256_or_si256(A, _mm256_slli_epi32(grey, 16)), ab, idle);
  const __m256i gr2 = _mm256_blendv_epi8(_mm256_or_si256(grey, _mm256_slli_epi32(grey, 16)), gr, idle);
  // Back to the pixels' first eight bytes; their flag bytes stay.
  const __m256i p0 = _mm256_unpacklo_epi32(ab2, gr2);  // pixels 0, 1 | 4, 5
  const __m256i p1 = _mm256_unpackhi_epi32(ab2, gr2);  // pixels 2, 3 | 6, 7
  const __m128i pairs[4] = {_mm256_castsi256_si128(p0), _mm256_castsi256_si128(p1),
                            _mm256_extracti128_si256(p0, 1), _mm256_extracti128_si256(p1, 1)};
  for (int j = 0; j < (Full ? 8 : count); ++j) {
    const __m128i pair = pairs[j >> 1];
    _mm_storel_epi64(reinterpret_cast<__m128i*>(px + j), (j & 1) ? _mm_unpackhi_epi64(pair, pair) : pair);
  }
}

void grey_rows_avx2(kernel_row& row) {
  be_pixel* px = row.pixels;
  const uint16_t* cov = row.coverage;
  const uint16_t* src = row.color_source;
  const int stride = row.color_stride, n = row.count;
  const __m256i low16 = _mm256_set1_epi32(0xFFFF);
  const __m256i one_grey = _mm256_set1_epi32(src[0]);
  // The word offsets of eight colour elements; a gather of the dword at each
  // reads the element's words 0 and 1 (with a stride of 2 or 4, both its own).
  const __m256i elements = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(stride));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i c = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cov + i)));
    const __m256i S =
        stride == 0 ? one_grey
                    : _mm256_and_si256(
                          _mm256_i32gather_epi32(reinterpret_cast<const int*>(src + size_t(i) * stride), elements, 2),
                          low16);
    grey_group<true>(px + i, c, S, 8);
  }
  if (i < n) {
    // The row's last pixels, the spare lanes without coverage (and grey).
    const int count = n - i;
    const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i S =
        stride == 0 ? one_grey
                    : _mm256_and_si256(_mm256_mask_i32gather_epi32(_mm256_setzero_si256(),
                                                                   reinterpret_cast<const int*>(src + size_t(i) * stride),
                                                                   elements, lanes, 2),
                                       low16);
    grey_group<false>(px + i, _mm256_cvtepu16_epi32(tail_words(cov + i, count)), S, count);
  }
}

}  // namespace grey8
}  // namespace

KV_AVX2_END

bool kernel_normal_grey_avx2(kernel_row& row) {
  if (!kv_cpu_has_avx2() || (row.color_stride != 0 && row.color_stride != 2 && row.color_stride != 4)) return false;
  if (row.count > 0) grey8::grey_rows_avx2(row);
  return true;
}

#else

bool kernel_normal_grey_avx2(kernel_row&) { return false; }

#endif

}  // namespace paint
