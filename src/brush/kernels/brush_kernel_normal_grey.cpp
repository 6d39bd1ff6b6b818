// The grey edition's normal brush kernel.
//
// A grey work-surface pixel keeps its grey G in the first colour word (b) and
// the same value in the other two, so that the engine's per-component steps
// work on the grey alike; the colour source's word 0 is the grey S painted.
// With c the coverage and A the pixel's alpha, on the 0 … 256 scale
// v = (c × 257 + 127) >> 16 and h = (A × 257 + 127) >> 16; a pixel is touched
// only where v ≠ 0, and then
//   h = 0:                   G = S
//   else, over16(A, c) ≠ 0:  G = (v × 256 × S + h × 256 × G − v × h × G + 32768)
//                                / ((v + h) × 256 − v × h)   (unsigned, truncated)
//   A = over16(A, c) = ((A + c) × 65536 − A × c) >> 16
// and the new grey goes into all three colour words. The numerator is
// 256 × v × S + h × (256 − v) × G + 32768, below 2^32 (it is at most the
// divisor, at most 2^16, times 65535, plus 32768), so 32-bit unsigned
// arithmetic that wraps on the way gives it exactly. The quotient is at most
// 65535 + 32768 / 511 (the divisor is at least 511 where it is taken), above
// 65535 only for greys above full scale (65280), and is kept to its low 16
// bits. Unlike the colour editions' form (brush_kernels.cpp) the product v × h
// is not scaled by 257 / 256, and the rounding adds half of 65536 instead of
// 65534.
//
// The plain loop below is the reference: it divides once a pixel. The AVX2
// form (brush_kernel_normal_grey_avx2.cpp) and the AVX-512 ones
// (brush_kernel_normal_rows_avx512.cpp, which the colour editions' block form
// shares) take the same quotient in double lanes, exactly; the seeded tests
// compare them with this one.
#include <cstdint>

#include "brush/kernels/brush_kernels.h"

namespace paint {

namespace {

inline uint32_t grey_scale(uint32_t x) { return (x * 257 + 127) >> 16; }
inline uint32_t grey_union(uint32_t a, uint32_t c) { return ((a + c) * 65536 - a * c) >> 16; }

}  // namespace

void kernel_normal_grey_plain(kernel_row& row) {
  be_pixel* px = row.pixels;
  const uint16_t* src = row.color_source;
  const int stride = row.color_stride;
  for (int i = 0; i < row.count; ++i, ++px, src += stride) {
    const uint32_t c = row.coverage[i];
    const uint32_t v = grey_scale(c);
    if (v == 0) continue;
    const uint32_t a = px->a, h = grey_scale(a), A = grey_union(a, c);
    if (h == 0) {
      px->b = px->g = px->r = src[0];
    } else if (A != 0) {
      const uint32_t S = src[0], G = px->b;
      const uint32_t n = v * 256 * S + h * 256 * G - v * h * G + 32768;
      px->b = px->g = px->r = static_cast<uint16_t>(n / ((v + h) * 256 - v * h));
    }
    px->a = static_cast<uint16_t>(A);
  }
}

// The fastest form the processor has.
void kernel_normal_grey(kernel_row& row) {
  if (!kernel_normal_grey_avx512(row) && !kernel_normal_grey_avx2(row)) kernel_normal_grey_plain(row);
}

void kernel_normal_grey_rows(const kernel_block& block) {
  if (!kernel_normal_grey_rows_avx512(block)) kernel_block_by_rows(block, kernel_normal_grey);
}

}  // namespace paint
