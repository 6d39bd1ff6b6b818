// The BGR row kernels' AVX-512 forms (bgr_rows.h), reached only after
// kv_cpu_has_avx512().
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "base/cpu_targets.h"
#include "raster/bitmap/bgr_rows_forms.h"

namespace paint {

#if KV_HAVE_AVX2
// GCC 12 takes the intrinsics' undefined upper operands for uninitialised reads.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#ifndef __clang__  // a GCC warning only
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
KV_AVX512_BEGIN
// Sixteen pixels a step: each 16-byte lane drops its alpha bytes (pshufb),
// the lanes' twelve bytes close up (a dword permute), and a masked store
// writes the 48. The last pixels go through masks too, so nothing past the
// row is read or written.
void bgr_forms::pack_avx512(uint8_t* out, const uint8_t* in, int n) {
  const __m512i drop_alpha =
      _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128));
  const __m512i close_up = _mm512_setr_epi32(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 0, 0, 0, 0);
  for (; n >= 16; n -= 16, in += 64, out += 48) {
    const __m512i v = _mm512_shuffle_epi8(_mm512_loadu_si512(in), drop_alpha);
    _mm512_mask_storeu_epi32(out, 0x0FFF, _mm512_permutexvar_epi32(close_up, v));
  }
  if (n == 0) return;
  const __m512i v = _mm512_shuffle_epi8(_mm512_maskz_loadu_epi32(__mmask16((1u << n) - 1), in), drop_alpha);
  _mm512_mask_storeu_epi8(out, (uint64_t(1) << (3 * n)) - 1, _mm512_permutexvar_epi32(close_up, v));
}

// Eight pixels a step from 48 bytes of each row: the rows are added in
// 16-bit lanes (a vertical pair per channel byte), then byte j of the result
// (pixel j / 3, channel j % 3) takes the sums at 6 (j / 3) + j % 3 and three
// further (the horizontal pair) with two-table word permutes over the 48
// lanes; shifted and narrowed, 24 bytes are stored. The rest one by one.
void bgr_forms::reduce_avx512(uint8_t* out, const uint8_t* a, const uint8_t* b, int n) {
  alignas(64) static constexpr uint16_t first[32] = {0,  1,  2,  6,  7,  8,  12, 13, 14, 18, 19, 20, 24, 25, 26, 30,
                                                     31, 32, 36, 37, 38, 42, 43, 44, 0,  0,  0,  0,  0,  0,  0,  0};
  alignas(64) static constexpr uint16_t second[32] = {3,  4,  5,  9,  10, 11, 15, 16, 17, 21, 22, 23, 27, 28, 29, 33,
                                                      34, 35, 39, 40, 41, 45, 46, 47, 0,  0,  0,  0,  0,  0,  0,  0};
  const __m512i left = _mm512_load_si512(first), right = _mm512_load_si512(second);
  for (; n >= 8; n -= 8, a += 48, b += 48, out += 24) {
    const __m512i low = _mm512_add_epi16(_mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a))),
                                         _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b))));
    const __m512i high = _mm512_zextsi256_si512(
        _mm256_add_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 32))),
                         _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 32)))));
    const __m512i sum = _mm512_add_epi16(_mm512_permutex2var_epi16(low, left, high),
                                         _mm512_permutex2var_epi16(low, right, high));
    _mm256_mask_storeu_epi8(out, 0xFFFFFF, _mm512_cvtepi16_epi8(_mm512_srli_epi16(sum, 2)));
  }
  reduce_plain(out, a, b, n);
}
KV_AVX512_END
#pragma GCC diagnostic pop
#endif

}  // namespace paint
