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
// arithmetic that wraps on the way gives it exactly, and the quotient is below
// 65536. Unlike the colour editions' form (brush_kernels.cpp) the product v × h
// is not scaled by 257 / 256, and the rounding adds half of 65536 instead of
// 65534. One quotient a pixel where the colour form takes three: this plain
// loop runs as fast as the colour form's AVX2 one (an AVX2 form of its own,
// with gathers, measured no faster), so it is the only form.
#include <cstdint>

#include "brush/kernels/brush_kernels.h"

namespace paint {

namespace {

inline uint32_t grey_scale(uint32_t x) { return (x * 257 + 127) >> 16; }
inline uint32_t grey_union(uint32_t a, uint32_t c) { return ((a + c) * 65536 - a * c) >> 16; }

}  // namespace

void kernel_normal_grey(kernel_row& row) {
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

void kernel_normal_grey_rows(const kernel_block& block) { kernel_block_by_rows(block, kernel_normal_grey); }

}  // namespace paint
