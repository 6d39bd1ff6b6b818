// Stamp marking sixteen pixels at a time (AVX-512 BW): the plain form
// (kernel_stamp_mark_plain) sets the stamp byte of every pixel whose coverage
// is not 0. Here one test of sixteen coverage words gives the covered pixels,
// and three byte-masked stores of the stamp write just their stamp bytes, so
// nothing else of a pixel is read or written, nor anything past the row's last
// pixel. The seeded test compares this form with the plain one.
#include <cstddef>
#include <cstdint>

#include "base/cpu_targets.h"
#include "brush/kernels/brush_kernels.h"
#include "brush/kernels/stroke_stamps.h"

#ifdef KV_HAVE_AVX2
#include <immintrin.h>
#endif

namespace paint {

#ifdef KV_HAVE_AVX2

KV_AVX512_BEGIN

namespace {

// The stamp bytes (byte 10 of each 12-byte pixel) of pixels first … last − 1
// of a group of sixteen, as bits of the 64-byte block that starts at byte base.
constexpr uint64_t stamp_bytes(int first, int last, int base) {
  uint64_t bits = 0;
  for (int i = first; i < last; ++i) bits |= 1ull << (12 * i + 10 - base);
  return bits;
}

void stamp_rows_avx512(kernel_row& row, uint8_t stamp) {
  const __m512i value = _mm512_set1_epi8(static_cast<char>(stamp));
  const uint16_t* cov = row.coverage;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(row.pixels);
  const int n = row.count;
  for (int i = 0; i < n; i += 16) {
    const unsigned count = unsigned(n - i < 16 ? n - i : 16);
    const __m256i c = _mm256_maskz_loadu_epi16(__mmask16(_bzhi_u32(0xFFFF, count)), cov + i);
    const uint32_t hit = _mm256_test_epi16_mask(c, c);
    if (hit == 0) continue;
    uint8_t* p = bytes + size_t(i) * sizeof(be_pixel);
    // Pixels 0 … 4, 5 … 9 and 10 … 15 have their stamp bytes in the first,
    // second and third 64 bytes; pdep hands each block its pixels' bits.
    // A block with no covered pixel is skipped: even a store that writes
    // nothing costs.
    if (const uint64_t m = _pdep_u64(hit, stamp_bytes(0, 5, 0))) _mm512_mask_storeu_epi8(p, m, value);
    if (const uint64_t m = _pdep_u64(hit >> 5, stamp_bytes(5, 10, 64))) _mm512_mask_storeu_epi8(p + 64, m, value);
    if (const uint64_t m = _pdep_u64(hit >> 10, stamp_bytes(10, 16, 128))) _mm512_mask_storeu_epi8(p + 128, m, value);
  }
}

}  // namespace

KV_AVX512_END

bool kernel_stamp_mark_avx512(kernel_row& row) {
  if (!kv_cpu_has_avx512()) return false;
  if (row.count > 0) stamp_rows_avx512(row, static_cast<uint8_t>(stroke_stamps.counter));
  return true;
}

#else

bool kernel_stamp_mark_avx512(kernel_row&) { return false; }

#endif

}  // namespace paint
