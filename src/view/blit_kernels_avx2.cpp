// The supersampled blit's AVX2 form (blit_kernels_forms.h), reached only
// after kv_cpu_has_avx2().
#include <cstdint>

#ifdef __x86_64__
#include <immintrin.h>
#endif

#include "base/cpu_targets.h"
#include "view/blit_kernels_forms.h"

namespace paint::blit_forms {

#ifdef KV_HAVE_AVX2
KV_AVX2_BEGIN
// Eight sub-samples a vector: the positions of eight neighbouring sub-samples
// of one sub-row, their weights and their two source pixels of each row
// gathered as 32-bit words (bytes 0 … 2 of the word at the pixel, bytes 1 … 3
// of the word two bytes on, so no load reaches past the right pixel), the same
// integer sums per sample as the scalar form, and the pixels' sums added up
// lane by lane from the sub-rows.
int wide_avx2(const inside_pixels& k, uint8_t* o, int count, const int32_t* xs, const int32_t* ys) {
  const int per = 8 / k.n;  // output pixels a vector
  const int groups = count / per;
  if (groups == 0) return 0;
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i lane_dx = _mm256_mullo_epi32(lane, _mm256_set1_epi32(k.dxx));
  const __m256i lane_dy = _mm256_mullo_epi32(lane, _mm256_set1_epi32(k.dxy));
  const __m256i step = _mm256_set1_epi32(int32_t(k.src.step));
  const __m256i byte = _mm256_set1_epi32(255);
  const uint8_t* top = k.src.top;
  const uint8_t* below = k.src.top + k.src.step;
  const int32_t* table = k.weights;
  for (int g = 0; g < groups; ++g, o += 3 * per) {
    __m256i sum[3] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
    for (int r = 0; r < k.n; ++r) {
      const int32_t bx = int32_t(xs[r] + int64_t(8) * g * k.dxx), by = int32_t(ys[r] + int64_t(8) * g * k.dxy);
      const __m256i sx = _mm256_add_epi32(_mm256_set1_epi32(bx), lane_dx);
      const __m256i sy = _mm256_add_epi32(_mm256_set1_epi32(by), lane_dy);
      const __m256i fx = _mm256_i32gather_epi32(table, _mm256_and_si256(_mm256_srli_epi32(sx, 8), byte), 4);
      const __m256i fy = _mm256_i32gather_epi32(table, _mm256_and_si256(_mm256_srli_epi32(sy, 8), byte), 4);
      const __m256i ix = _mm256_srai_epi32(sx, 16), iy = _mm256_srai_epi32(sy, 16);
      const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(iy, step), _mm256_add_epi32(ix, _mm256_add_epi32(ix, ix)));
      const __m256i a0 = _mm256_i32gather_epi32(reinterpret_cast<const int*>(top), at, 1);
      const __m256i a1 = _mm256_i32gather_epi32(reinterpret_cast<const int*>(top + 2), at, 1);
      const __m256i b0 = _mm256_i32gather_epi32(reinterpret_cast<const int*>(below), at, 1);
      const __m256i b1 = _mm256_i32gather_epi32(reinterpret_cast<const int*>(below + 2), at, 1);
      const __m256i gx = _mm256_sub_epi32(byte, fx), gy = _mm256_sub_epi32(byte, fy);
      // Products of values up to 255 fit the low 16 bits of each lane.
      const __m256i w0 = _mm256_mullo_epi16(gx, gy), w1 = _mm256_mullo_epi16(fx, gy);
      const __m256i w2 = _mm256_mullo_epi16(gx, fy), w3 = _mm256_mullo_epi16(fx, fy);
      for (int ch = 0; ch < channels; ++ch) {
        const __m256i p00 = _mm256_and_si256(_mm256_srli_epi32(a0, 8 * ch), byte);
        const __m256i p10 = _mm256_and_si256(_mm256_srli_epi32(a1, 8 * ch + 8), byte);
        const __m256i p01 = _mm256_and_si256(_mm256_srli_epi32(b0, 8 * ch), byte);
        const __m256i p11 = _mm256_and_si256(_mm256_srli_epi32(b1, 8 * ch + 8), byte);
        const __m256i v = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(w0, p00), _mm256_mullo_epi32(w1, p10)),
                                           _mm256_add_epi32(_mm256_mullo_epi32(w2, p01), _mm256_mullo_epi32(w3, p11)));
        sum[ch] = _mm256_add_epi32(sum[ch], _mm256_srli_epi32(v, 16));
      }
    }
    alignas(32) int32_t lanes[3][8];
    for (int ch = 0; ch < channels; ++ch) _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[ch]), sum[ch]);
    put_lane_sums(o, lanes, per, k.n, k.s);
  }
  return groups * per;
}
KV_AVX2_END
#endif

}  // namespace paint::blit_forms
