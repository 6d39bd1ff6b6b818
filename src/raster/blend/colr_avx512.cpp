// The colour mode's AVX-512 forms (blend_modes.h, colr_forms.h).
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "raster/blend/colr_forms.h"
#include "raster/blend/colr_steps.h"

namespace paint::blend_mode {

#if KV_HAVE_AVX2
KV_AVX512_BEGIN
// See colr_forms.h.
void colr_gather_wide(colr_lists& l, const uint8_t* d, const uint8_t* s, int first, int len) {
  const __m512i want_again = _mm512_set1_epi32(colr_again), want_top = _mm512_set1_epi32(colr_top);
  const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  for (int i = 0; i < len; i += 16) {
    // A short last step masks off the lanes past the run: with 5 pixels left the mask is 0x1f, so
    // nothing beyond the block is read or listed.
    const __mmask16 in = len - i >= 16 ? __mmask16(0xffff) : __mmask16((1u << (len - i)) - 1);
    const __m512i redo = _mm512_maskz_loadu_epi32(in, l.redo + i);
    const __mmask16 ra = _mm512_mask_cmpeq_epi32_mask(in, redo, want_again),
                    rt = _mm512_mask_cmpeq_epi32_mask(in, redo, want_top);
    if (!(ra | rt)) continue;
    const __m512i index = _mm512_add_epi32(lane, _mm512_set1_epi32(first + i));
    const __m512i dv = _mm512_maskz_loadu_epi32(in, d + 4 * (first + i)), sv = _mm512_maskz_loadu_epi32(in, s + 4 * (first + i));
    // Compress packs the chosen lanes to the front and zeroes the rest, yet all 16 are stored. The
    // next append overwrites the zeros, and the arrays' 16 spare entries take them when a list is
    // nearly full.
    _mm512_storeu_si512(l.again + l.again_count, _mm512_maskz_compress_epi32(ra, index));
    _mm512_storeu_si512(l.again_d + l.again_count, _mm512_maskz_compress_epi32(ra, dv));
    _mm512_storeu_si512(l.again_s + l.again_count, _mm512_maskz_compress_epi32(ra, sv));
    _mm512_storeu_si512(l.top + l.top_count, _mm512_maskz_compress_epi32(rt, index));
    _mm512_storeu_si512(l.top_d + l.top_count, _mm512_maskz_compress_epi32(rt, dv));
    _mm512_storeu_si512(l.top_s + l.top_count, _mm512_maskz_compress_epi32(rt, sv));
    // The counts move only after all three stores, so a pixel's index, destination and source
    // share one slot.
    l.again_count += __builtin_popcount(ra);
    l.top_count += __builtin_popcount(rt);
  }
}
KV_AVX512_END
#endif

#if KV_HAVE_AVX2
KV_COLR_VNNI_BEGIN
// The colour values alone: every step's go out as they are, and the pixels
// the doubles settle are written over.
void colr_pixels_vnni(const uint8_t* d, const uint8_t* s, uint8_t* out, int n) {
  // Pixels left to the doubles get a provisional value first, and colr_settle later rereads d and
  // s, so out must not overlap either.
  colr_steps<false>(
      d, s, n,
      [out](int i, __mmask16 in, __mmask16, __m512i, __m512i, const __m512*, __m512i b, __m512i g, __m512i r) {
        // 0xfe is a three-way OR: b = 1, g = 2, r = 3 pack to 0x030201, with the alpha byte 0.
        const __m512i w = _mm512_ternarylogic_epi32(b, _mm512_slli_epi32(g, 8), _mm512_slli_epi32(r, 16), 0xfe);
        _mm512_mask_storeu_epi32(out + 4 * i, in, w);
      },
      [out](int i, __mmask16 in, __m512i, __m512i, __m512i w) {
        // These values are already final and packed; returning true makes colr_steps skip the
        // general step.
        _mm512_mask_storeu_epi32(out + 4 * i, in, w);
        return true;
      },
      [out](int index, uint32_t w) { std::memcpy(out + 4 * size_t(index), &w, 4); });
}
KV_COLR_VNNI_END
#endif

}  // namespace paint::blend_mode
