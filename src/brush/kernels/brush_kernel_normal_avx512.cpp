// The normal kernel eight pixels at a time with AVX-512 (F, BW, VL), for rows
// whose colour comes from the colour buffer (colour stride 4). A row of one
// colour goes to the sixteen-pixel block form (brush_kernel_normal_rows_avx512.cpp).
//
// The arithmetic, the quotient by a reciprocal included, is the AVX2 form's
// (brush_kernel_normal_avx2.cpp says why it is exact). This form moves a
// group's eight pixels (96 bytes) with two loads and word permutes instead of
// gathers, and writes them back with word-masked stores that leave every
// pixel's flag and stamp bytes, and the pixels the dab does not change,
// untouched. The group at a row's end is read with masked gathers and written
// with masked stores, so nothing past the row's last pixel is read or written
// (a masked vector load would do that too, but it is slow on lines still on
// their way from memory, which the dab's pixels often are).
#include <cstdint>

#include "base/cpu_targets.h"
#include "base/lane_table.h"
#include "brush/kernels/brush_kernels.h"

#ifdef KV_HAVE_AVX2
#include <immintrin.h>
#endif

namespace paint {

#ifdef KV_HAVE_AVX2

// The AVX-512 form, reached only after kv_cpu_has_avx512(). GCC 12's AVX-512
// headers seed some results from a deliberately undefined value, which its
// flow analysis takes for an uninitialised one.
#pragma GCC diagnostic push
#ifndef __clang__  // a GCC warning only
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
KV_AVX512_BEGIN

namespace {

// The index tables are for vpermt2w: word j of the result is word t[j] of the
// two sources (0 … 31 the first, 32 … 63 the second).
//
// A group's pixels are 48 words, six a pixel (A, B, G, R, flags, stamp): the
// first 32 in one register, the other 16 in a second whose upper half is zero,
// so index w picks pixel word w and 63 a zero. These spread A and B (G and R)
// of the eight pixels into the 32-bit lanes of a low and a high half.
constexpr word_table spread_ab = make_word_table([](int j) { return j % 2 ? 63 : j < 16 ? 3 * j : 3 * (j - 16) + 1; });
constexpr word_table spread_gr =
    make_word_table([](int j) { return j % 2 ? 63 : j < 16 ? 3 * j + 2 : 3 * (j - 16) + 3; });
// Colour elements are four words (B, G, R, x); 32 picks a zero.
constexpr word_table spread_bg = make_word_table([](int j) { return j % 2 ? 32 : j < 16 ? 2 * j : 2 * (j - 16) + 1; });
constexpr word_table spread_r = make_word_table([](int j) { return j % 2 || j >= 16 ? 32 : 2 * j + 2; });
// Back from lanes A | B and G | R (low | high halves) to pixel words 0 … 31
// and 32 … 47; the flag words (0 here) are never stored.
constexpr int back_word(int w) {
  const int i = w / 6, f = w % 6;
  return f < 4 ? 16 * f + 2 * i : 0;
}
constexpr word_table back_lo = make_word_table([](int j) { return back_word(j); });
constexpr word_table back_hi = make_word_table([](int j) { return j < 16 ? back_word(32 + j) : 0; });

// Bit 6i for pixel i: spread over the word masks, times 15, it covers the
// pixel's A, B, G, R words.
constexpr uint64_t pixel_first_words = 0x041041041041ull;

inline __m512i table(const word_table& t) { return _mm512_load_si512(t.v); }

// One group of pixels from px with coverage cov and colour elements e (four
// words a pixel: B, G, R, x); Full groups have eight pixels, the
// last one of a row count (1 … 7). Always inlined: GCC 12 returned from an
// out-of-line copy without clearing the upper register halves, which slows
// the baseline code that runs after the kernel.
template <bool Full>
__attribute__((always_inline)) inline void normal_group(be_pixel* px, const uint16_t* cov, const uint16_t* e,
                                                        int count) {
  const __m256i c =
      _mm256_cvtepu16_epi32(Full ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(cov))
                                 : _mm_maskz_loadu_epi16(__mmask8(_bzhi_u32(0xFF, unsigned(count))), cov));
  // s = S(c) = (c × 257 + 127) >> 16; lanes with s = 0 (and those past the
  // row, whose coverage was loaded as 0) keep their pixel.
  const __m256i s =
      _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(c, 8), c), _mm256_set1_epi32(127)), 16);
  const __mmask8 live = _mm256_test_epi32_mask(s, s);
  if (live == 0) return;
  uint16_t* w = reinterpret_cast<uint16_t*>(px);
  __m256i a, b, g, r;
  if (Full) {
    const __m512i lo = _mm512_loadu_si512(w);
    const __m512i hi = _mm512_zextsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 32)));
    const __m512i ab = _mm512_permutex2var_epi16(lo, table(spread_ab), hi);
    const __m512i gr = _mm512_permutex2var_epi16(lo, table(spread_gr), hi);
    a = _mm512_castsi512_si256(ab), b = _mm512_extracti64x4_epi64(ab, 1);
    g = _mm512_castsi512_si256(gr), r = _mm512_extracti64x4_epi64(gr, 1);
  } else {
    const __m256i low16 = _mm256_set1_epi32(0xFFFF), pixel_dwords = _mm256_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21);
    const __mmask8 lanes = __mmask8(_bzhi_u32(0xFF, unsigned(count)));
    const int* base = reinterpret_cast<const int*>(px);
    const __m256i ab = _mm256_mmask_i32gather_epi32(_mm256_setzero_si256(), lanes, pixel_dwords, base, 4);
    const __m256i gr = _mm256_mmask_i32gather_epi32(_mm256_setzero_si256(), lanes, pixel_dwords, base + 1, 4);
    a = _mm256_and_si256(ab, low16), b = _mm256_srli_epi32(ab, 16);
    g = _mm256_and_si256(gr, low16), r = _mm256_srli_epi32(gr, 16);
  }
  const __m512i el = Full ? _mm512_loadu_si512(e) : _mm512_maskz_loadu_epi16(_bzhi_u32(~0u, unsigned(4 * count)), e);
  const __m512i zero = _mm512_setzero_si512();
  const __m512i bg = _mm512_permutex2var_epi16(el, table(spread_bg), zero);
  const __m256i cs_b = _mm512_castsi512_si256(bg), cs_g = _mm512_extracti64x4_epi64(bg, 1);
  const __m256i cs_r = _mm512_castsi512_si256(_mm512_permutex2var_epi16(el, table(spread_r), zero));
  // t = S(a); A = over16(a, c) = ((a + c) × 65536 − a × c) >> 16
  const __m256i t =
      _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(a, 8), a), _mm256_set1_epi32(127)), 16);
  const __m256i A =
      _mm256_srli_epi32(_mm256_sub_epi32(_mm256_slli_epi32(_mm256_add_epi32(a, c), 16), _mm256_mullo_epi32(a, c)), 16);
  // h = (t s × 257 + 128) >> 8, m = (t + s) × 256 − h, k = t × 256 − h; then
  // n = s × 256 × Cs + Cd × k + 65534 for each channel.
  const __m256i ts = _mm256_mullo_epi32(t, s);
  const __m256i h =
      _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(ts, 8), ts), _mm256_set1_epi32(128)), 8);
  const __m256i m = _mm256_sub_epi32(_mm256_slli_epi32(_mm256_add_epi32(t, s), 8), h);
  const __m256i k = _mm256_sub_epi32(_mm256_slli_epi32(t, 8), h);
  const __m256i s256 = _mm256_slli_epi32(s, 8), bias = _mm256_set1_epi32(65534);
  // Lanes that keep their quotient have m ≥ 511; the others may have m = 0.
  const __m512d rcp = _mm512_div_pd(_mm512_set1_pd(1.0), _mm512_cvtepi32_pd(_mm256_max_epi32(m, _mm256_set1_epi32(1))));
  const __m512d nudge = _mm512_set1_pd(1.0 / 1048576);
  // S(a) = 0 takes the source; A = 0 keeps the channels.
  const __mmask8 bare = _mm256_testn_epi32_mask(t, t), clear = _mm256_testn_epi32_mask(A, A);
  auto channel = [&](__m256i cs, __m256i cd) {
    const __m256i n = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(s256, cs), _mm256_mullo_epi32(cd, k)), bias);
    const __m256i q = _mm512_cvttpd_epi32(_mm512_fmadd_pd(_mm512_cvtepu32_pd(n), rcp, nudge));
    return _mm256_mask_blend_epi32(bare, _mm256_mask_blend_epi32(clear, q, cd), cs);
  };
  const __m512i x = _mm512_inserti64x4(_mm512_castsi256_si512(A), channel(cs_b, b), 1);
  const __m512i y = _mm512_inserti64x4(_mm512_castsi256_si512(channel(cs_g, g)), channel(cs_r, r), 1);
  // Only the A, B, G, R words of the pixels that change are written.
  const uint64_t words = _pdep_u64(live, pixel_first_words) * 15;
  _mm512_mask_storeu_epi16(w, __mmask32(words), _mm512_permutex2var_epi16(x, table(back_lo), y));
  _mm256_mask_storeu_epi16(w + 32, __mmask16(words >> 32),
                           _mm512_castsi512_si256(_mm512_permutex2var_epi16(x, table(back_hi), y)));
}

// A row whose colour comes from the colour buffer (colour stride 4).
void normal_rows_avx512(kernel_row& row) {
  be_pixel* px = row.pixels;
  const uint16_t* cov = row.coverage;
  const uint16_t* src = row.color_source;
  const int n = row.count;
  int i = 0;
  for (; i + 8 <= n; i += 8) normal_group<true>(px + i, cov + i, src + 4 * size_t(i), 8);
  if (i < n) normal_group<false>(px + i, cov + i, src + 4 * size_t(i), n - i);
}

}  // namespace

KV_AVX512_END
#pragma GCC diagnostic pop

bool kernel_normal_avx512(kernel_row& row) {
  if (!kv_cpu_has_avx512() || (row.color_stride != 0 && row.color_stride != 4)) return false;
  if (row.count <= 0) return true;
  if (row.color_stride == 0) {
    // One colour: the sixteen-pixel form of the dab blit, one row.
    kernel_block block;
    block.coverage = row.coverage;
    block.pixels = row.pixels;
    block.count = row.count;
    block.rows = 1;
    block.color_source = row.color_source;
    return kernel_normal_rows_avx512(block);
  }
  normal_rows_avx512(row);
  return true;
}

#else

bool kernel_normal_avx512(kernel_row&) { return false; }

#endif

}  // namespace paint
