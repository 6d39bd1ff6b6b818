// The layer run's AVX-512 forms (blend_layer_run.h): the normal run, and the
// colour mode painted in the steps that find its values, reached only where
// blend_mode::colr_has_byte_dot_products().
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
// d = div255(d (255 − α) + s α) on every byte, with α spread over the colour
// bytes and 0 on the alpha byte (which so stays); faded, α is first
// ⌊α o / 255⌋. x / 255 for x <= 65535 is (x × 0x8081) >> 23, the high half of
// a 16-bit product shifted by 7. The bytes go to 16-bit lanes and back by
// unpacking and packing within 128-bit lanes, which puts them back in order.
void blend_forms::normal_run_avx512(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride,
                                    int count, int opacity) {
  opacity = std::clamp(opacity, 0, 255);
  const bool faded = opacity < 255;
  const __m512i zero = _mm512_setzero_si512(), full = _mm512_set1_epi16(255), magic = _mm512_set1_epi16(-32639),
                faded_by = _mm512_set1_epi16(int16_t(opacity));
  // Byte 0 of each 32-bit lane onto the lane's three colour bytes.
  const __m512i spread = _mm512_set4_epi32(int32_t(0x800c0c0cu), int32_t(0x80080808u), int32_t(0x80040404u),
                                           int32_t(0x80000000u));
  auto div255 = [&](__m512i x) { return _mm512_srli_epi16(_mm512_mulhi_epu16(x, magic), 7); };
  for (int i = 0; i < count; i += 16) {
    // A whole step, or the run's last pixels under a mask: nothing past the
    // run is read or written, the last alpha byte included.
    const int left = count - i;
    const __mmask16 in = left >= 16 ? __mmask16(0xffff) : __mmask16((1u << left) - 1);
    // Memory a few steps ahead: layers stream through here.
    __builtin_prefetch(src + 4 * i + 2048);
    __builtin_prefetch(dst + 4 * i + 2048, 1);
    __m512i a;  // α in the low byte of each 32-bit lane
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
    if (faded) a = div255(_mm512_mullo_epi16(a, faded_by));
    a = _mm512_shuffle_epi8(a, spread);
    const __m512i d = _mm512_maskz_loadu_epi32(in, dst + 4 * i), s = _mm512_maskz_loadu_epi32(in, src + 4 * i);
    auto half = [&](__m512i dh, __m512i sh, __m512i ah) {
      return div255(_mm512_add_epi16(_mm512_mullo_epi16(ah, sh), _mm512_mullo_epi16(dh, _mm512_sub_epi16(full, ah))));
    };
    const __m512i lo = half(_mm512_unpacklo_epi8(d, zero), _mm512_unpacklo_epi8(s, zero), _mm512_unpacklo_epi8(a, zero));
    const __m512i hi = half(_mm512_unpackhi_epi8(d, zero), _mm512_unpackhi_epi8(s, zero), _mm512_unpackhi_epi8(a, zero));
    _mm512_mask_storeu_epi32(dst + 4 * i, in, _mm512_packus_epi16(lo, hi));
  }
}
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
  const __m512i byte = _mm512_set1_epi32(255), faded_by = _mm512_set1_epi32(opacity),
                div_magic32 = _mm512_set1_epi32(0x8081);
  // α from each lane's low byte onto its three colour bytes.
  const __m512i spread = _mm512_set4_epi32(int32_t(0x800c0c0cu), int32_t(0x80080808u), int32_t(0x80040404u),
                                           int32_t(0x80000000u));
  const bool faded = opacity < 255;
  auto faded_alpha = [&](int32_t a) { return faded ? int32_t(blend_fast::d255(u16(a * opacity))) : a; };
  blend_mode::colr_steps<false>(
      dst, src, count,
      [&](int i, __mmask16, __mmask16 settled, __m512i dw, __m512i, const __m512*, __m512i b, __m512i g, __m512i r) {
        // The alphas, read so that no byte past the run's last alpha is touched.
        __m512i a;
        if (alpha_stride == 4 && i + 16 < count) {
          a = _mm512_and_si512(_mm512_loadu_si512(alpha + 4 * i), byte);
        } else if (alpha_stride == 1 && i + 16 <= count) {
          a = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + i)));
        } else {
          alignas(64) int32_t lanes[16] = {};
          for (int j = 0; j < 16 && i + j < count; ++j) lanes[j] = alpha[size_t(i + j) * alpha_stride];
          a = _mm512_load_si512(lanes);
        }
        if (faded) a = _mm512_srli_epi32(_mm512_mullo_epi32(_mm512_mullo_epi32(a, faded_by), div_magic32), 23);
        const __m512i w = _mm512_ternarylogic_epi32(b, _mm512_slli_epi32(g, 8), _mm512_slli_epi32(r, 16), 0xfe);
        const __m512i aw = _mm512_shuffle_epi8(a, spread);
        _mm512_mask_storeu_epi32(dst + 4 * i, settled, blend_mode::mix_bytes_wide(dw, w, aw));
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
