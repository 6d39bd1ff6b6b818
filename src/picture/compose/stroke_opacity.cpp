/*
 * Lays a finished stroke over the saved old pixels at one opacity, in place. The normal rule has
 * its own loop, while multiply and screen share stroke_mix and pass in only their mixing term.
 * Each loop scales the stroke's alpha by the opacity, forms the combined alpha times 255, and uses
 * that as the divisor for the colours.
 */
#include "picture/compose/stroke_opacity.h"

#include "base/services.h"
#include "raster/pixel_format.h"

namespace paint {

namespace {

// The build's pixel: every colour byte (the grey alone in the grey edition)
// follows the same rule; the alpha byte comes last. A stroke over no old
// pixel mixes with a clear one.
const uint8_t zero_pixel[4] = {0, 0, 0, 0};

template <class Mix>
void stroke_mix(uint8_t* new_px, const uint8_t* old_px, int count, int opacity, Mix mix) {
  for (int i = 0; i < count; i++) {
    uint8_t* n = new_px + pixel_bytes * i;
    const uint8_t* s = old_px ? old_px + pixel_bytes * i : zero_pixel;
    // Opacity 256 keeps the alpha exactly: 256 × 255 × 257 + 255, shifted right by 16, is 255.
    const int h = (opacity * n[pixel_format::alpha] * 257 + 255) >> 16;
    const int b = s[pixel_format::alpha];
    const int u = (b + h) * 255;
    // Equal only when both alphas are 0, where u2 would be a zero divisor.
    if (u == b * h) continue;
    const int u2 = u - b * h;
    for (int ch = 0; ch < pixel_format::alpha; ch++) {
      const int m = mix(n[ch], s[ch], b);
      // The mix counts only as far as the old pixel is opaque: with b = 0, m is n × 255 and the
      // colour stays n.
      n[ch] = uint8_t((h * (m - b * s[ch]) + b * s[ch] * 255) / u2);
    }
    n[pixel_format::alpha] = uint8_t((u2 * 257 + 255) >> 16);
  }
}

}  // namespace

void stroke_opacity_normal(uint8_t* new_px, const uint8_t* old_px, int count, int opacity) {
  for (int i = 0; i < count; i++) {
    uint8_t* n = new_px + pixel_bytes * i;
    const uint8_t* s = old_px ? old_px + pixel_bytes * i : zero_pixel;
    const int a = s[pixel_format::alpha];
    const int b = (n[pixel_format::alpha] * opacity) >> 8;
    const int c = a * b;
    const int d = 255 * a + 255 * b - c;
    if (d == 0) continue;
    for (int ch = 0; ch < pixel_format::alpha; ch++)
      n[ch] = uint8_t((b * n[ch] * 255 + a * 255 * s[ch] - c * s[ch]) / d);
    n[pixel_format::alpha] = uint8_t((d * 257 + 255) >> 16);
  }
}

void stroke_opacity_multiply(uint8_t* new_px, const uint8_t* old_px, int count, int opacity) {
  // Over opaque old pixels m is n × s: 128 on 128 at full strength gives 16384 × 255 / 65025 = 64.
  stroke_mix(new_px, old_px, count, opacity, [](int n, int s, int b) {
    return n * (255 - b) + ((b * n * 257 + 255) >> 16) * s;
  });
}

void stroke_opacity_screen(uint8_t* new_px, const uint8_t* old_px, int count, int opacity) {
  stroke_mix(new_px, old_px, count, opacity, [](int n, int s, int b) {
    return n * (255 - b) + b * (255 - (((255 - s) * (255 - n) * 257 + 255) >> 16));
  });
}

c_stroke_brush* get_stroke_brush() {
  c_services* services = get_services();
  return services ? services->find<c_stroke_brush>() : nullptr;
}

}  // namespace paint
