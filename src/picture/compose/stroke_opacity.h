// Stroke opacity: a stroke painted at full strength is laid over the layer's
// previous content at one opacity o (0 … 256) when it ends. Per pixel, N is
// the layer pixel after the merge (written in place) and S the pixel saved
// before the stroke, both B, G, R, A with straight alpha.
//
// Normal rule: a = S.A, b = (N.A × o) >> 8, c = a × b, d = 255a + 255b − c;
//   d = 0 leaves the pixel; else each colour channel becomes
//   (b × N.ch × 255 + a × 255 × S.ch − c × S.ch) / d and N.A = (d × 257 + 255) >> 16.
// Multiply and screen rules: h = (o × N.A × 257 + 255) >> 16, b = S.A,
//   u = (b + h) × 255; u = b × h leaves the pixel; else u' = u − b × h and
//   N.ch = (h × (m − b × s) + b × s × 255) / u', N.A = (u' × 257 + 255) >> 16,
//   with n = N.ch, s = S.ch and the mixing term
//     multiply: m = n (255 − b) + ((b n 257 + 255) >> 16) s
//     screen:   m = n (255 − b) + b (255 − (((255 − s)(255 − n) 257 + 255) >> 16)).
// All arithmetic is 32-bit integer; divisions truncate.
#pragma once

#include <cstdint>

#include "picture/ports/stroke_brush.h"

namespace paint {

enum stroke_kernel : int {
  stroke_kernel_normal = 0,
  stroke_kernel_multiply = 1,
  stroke_kernel_screen = 2,
};

// count pixels; old_px null stands for an all-zero old tile.
void stroke_opacity_normal(uint8_t* new_px, const uint8_t* old_px, int count, int opacity);
void stroke_opacity_multiply(uint8_t* new_px, const uint8_t* old_px, int count, int opacity);
void stroke_opacity_screen(uint8_t* new_px, const uint8_t* old_px, int count, int opacity);

}  // namespace paint
