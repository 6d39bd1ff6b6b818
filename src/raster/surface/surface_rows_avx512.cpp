// The work-surface row kernels' AVX-512 forms (surface_rows.h), reached only
// after kv_cpu_has_avx512().
//
// Sixteen pixels a step: their 96 words arrive in three 64-byte loads; word
// permutes over two of them at a time put each output byte's word (pixel i's
// A, B, G, R at words 6i … 6i + 3) in place, and the words' high bytes are
// narrowed into the output. The last pixels of a row go through masks, so
// nothing past the row is read or written.
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "base/cpu_targets.h"
#include "base/lane_table.h"
#include "raster/surface/surface_rows_forms.h"

namespace paint {

#if KV_HAVE_AVX2
// GCC 12 takes the intrinsics' undefined upper operands for uninitialised reads.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#ifndef __clang__  // a GCC warning only
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
KV_AVX512_BEGIN

namespace {

// Word w of a group's 96 (pixel w / 6, field w % 6: A, B, G, R, flags) as an
// index into two registers of 32 words whose first holds words base … base +
// 31 (the second the 32 after).
constexpr int from(int w, int base) { return w - base; }
// The colour format: output pixel i takes fields B, G, R, A (1, 2, 3, 0).
constexpr int bgra_word(int i, int c) { return 6 * i + (c == 3 ? 0 : c + 1); }
// Pixels 0 … 7 from words 0 … 63, pixels 8 … 15 from words 32 … 95.
constexpr word_table bgra_low = make_word_table([](int j) { return from(bgra_word(j / 4, j % 4), 0); });
constexpr word_table bgra_high = make_word_table([](int j) { return from(bgra_word(8 + j / 4, j % 4), 32); });
// The grey format: output pixel i takes fields B and A; pixels 0 … 10 lie in
// words 0 … 63, pixels 11 … 15 in words 64 … 95 (the third register).
constexpr int grey_word(int j) { return 6 * (j / 2) + (j % 2 ? 0 : 1); }
constexpr word_table grey_low = make_word_table([](int j) { return grey_word(j) < 64 ? grey_word(j) : 0; });
constexpr word_table grey_high = make_word_table([](int j) { return grey_word(j) < 64 ? 0 : grey_word(j) - 64; });
constexpr __mmask32 grey_high_lanes = ~((1u << 22) - 1);  // output words 22 … 31: pixels 11 … 15

inline __m512i table(const word_table& t) { return _mm512_load_si512(t.v); }

// The group's three registers: all 48 dwords, or those of its first count
// pixels.
inline void load_group(const be_pixel* in, int count, __m512i& l0, __m512i& l1, __m512i& l2) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(in);
  if (count == 16) {
    l0 = _mm512_loadu_si512(b), l1 = _mm512_loadu_si512(b + 64), l2 = _mm512_loadu_si512(b + 128);
    return;
  }
  const uint64_t dwords = (1ull << (3 * count)) - 1;
  l0 = _mm512_maskz_loadu_epi32(__mmask16(dwords), b);
  l1 = _mm512_maskz_loadu_epi32(__mmask16(dwords >> 16), b + 64);
  l2 = _mm512_maskz_loadu_epi32(__mmask16(dwords >> 32), b + 128);
}

// The high bytes of 32 words.
inline __m256i high_bytes(__m512i words) { return _mm512_cvtepi16_epi8(_mm512_srli_epi16(words, 8)); }

}  // namespace

void surface_forms::to_bgra_avx512(uint8_t* out, const be_pixel* in, int n) {
  const __m512i low = table(bgra_low), high = table(bgra_high);
  for (; n > 0; n -= 16, in += 16, out += 64) {
    const int count = n < 16 ? n : 16;
    __m512i l0, l1, l2;
    load_group(in, count, l0, l1, l2);
    const __m256i first = high_bytes(_mm512_permutex2var_epi16(l0, low, l1));
    const __m256i second = high_bytes(_mm512_permutex2var_epi16(l1, high, l2));
    if (count == 16) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), first);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), second);
    } else {
      const uint64_t bytes = (1ull << (4 * count)) - 1;
      _mm256_mask_storeu_epi8(out, __mmask32(bytes), first);
      _mm256_mask_storeu_epi8(out + 32, __mmask32(bytes >> 32), second);
    }
  }
}

void surface_forms::to_grey_avx512(uint8_t* out, const be_pixel* in, int n) {
  const __m512i low = table(grey_low), high = table(grey_high);
  for (; n > 0; n -= 16, in += 16, out += 32) {
    const int count = n < 16 ? n : 16;
    __m512i l0, l1, l2;
    load_group(in, count, l0, l1, l2);
    const __m512i words =
        _mm512_mask_permutexvar_epi16(_mm512_permutex2var_epi16(l0, low, l1), grey_high_lanes, high, l2);
    const __m256i bytes = high_bytes(words);
    if (count == 16)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
    else
      _mm256_mask_storeu_epi8(out, __mmask32((1ull << (2 * count)) - 1), bytes);
  }
}

KV_AVX512_END
#pragma GCC diagnostic pop
#endif

}  // namespace paint
