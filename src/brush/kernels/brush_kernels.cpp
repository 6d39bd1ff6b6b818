// The brush pixel kernels of the colour editions, which the grey edition
// runs too on its three equal colour words, all but the normal kernel
// (brush_kernel_normal_grey.cpp; brush_kernel_normal.cpp picks the edition's).
//
// All arithmetic is on 32-bit unsigned values (wrapping where a product does
// not fit, as the formulas are defined that way) unless a comment says signed.
// Notation of the comments:
//   U = 65280 (255 × 256), the full colour value
//   S(v) = (v × 257 + 127) >> 16, a 16-bit value on the 0 … 256 scale
//   F(x) = (((x >> 8) × 257) + 255) >> 16, x / U rounded up
//   over16(d, c) = ((d + c) × 65536 − d × c) >> 16
//   erase16(a, c) = 65535 − over16(65535 − a, c), 0 when below 256
//   c coverage, a pixel alpha, Cd a pixel channel, Cs the colour-source channel
//
// Each kernel is one plain loop over the row; the blend differences of the
// separable family are template arguments, so nothing is dispatched per pixel.
#include <algorithm>
#include <atomic>

#include "base/math/color.h"
#include "brush/record/brush.h"
#include "brush/kernels/brush_kernels.h"
#include "brush/ports/color_mgr.h"
#include "brush/kernels/stroke_stamps.h"

namespace paint {

c_stroke_stamps stroke_stamps;

namespace {

constexpr uint32_t U = 65280;

inline uint32_t S(uint32_t v) { return (v * 257 + 127) >> 16; }
inline uint32_t F(uint32_t x) { return (((x >> 8) * 257) + 255) >> 16; }
inline uint32_t over16(uint32_t d, uint32_t c) { return ((d + c) * 65536 - d * c) >> 16; }
inline uint32_t erase16(uint32_t a, uint32_t c) {
  uint32_t e = 65535 - over16(65535 - a, c);
  return e < 256 ? 0 : e;
}

// The normal composite of one channel (t, s on the 0 … 256 scale):
// h = (t × s × 257 + 128) >> 8, m = (t + s) × 256 − h,
// Cd' = (s × 256 × Cs − Cd × h + Cd × t × 256 + 65534) / m.
// The quotient is taken in double: the numerator is below 2^32 and m at most
// 2^17, so a fraction is at least 2^-17 from the next integer while the
// rounding error is below 2^-29, and the truncation equals the integer
// division; the integer divider is the slowest step of the dab.
inline uint16_t normal_channel(uint32_t cs, uint32_t cd, uint32_t t, uint32_t s, uint32_t h, double m) {
  const uint32_t n = s * 256 * cs - cd * h + cd * t * 256 + 65534;
  return static_cast<uint16_t>(static_cast<uint32_t>(double(n) / m));
}

// The normal step on one pixel with source colour B, G, R = src[0..2]; the
// caller has checked S(c) ≠ 0.
inline void normal_pixel(be_pixel* px, const uint16_t* src, uint32_t c) {
  uint32_t a = px->a;
  uint32_t t = S(a), s = S(c);
  uint32_t A = over16(a, c);
  if (t == 0) {
    px->b = src[0];
    px->g = src[1];
    px->r = src[2];
  } else if (A != 0) {
    uint32_t h = (t * s * 257 + 128) >> 8;
    const double m = double((t + s) * 256 - h);
    px->b = normal_channel(src[0], px->b, t, s, h, m);
    px->g = normal_channel(src[1], px->g, t, s, h, m);
    px->r = normal_channel(src[2], px->r, t, s, h, m);
  }
  px->a = static_cast<uint16_t>(A);
}

// Blend functions X(Cs, Cd) of the separable kernels; V = F.
struct blend_multiply {
  static uint32_t x(uint32_t cs, uint32_t cd) { return (((cs >> 8) * (cd >> 8) * 257 + 255) >> 16) * 256; }
};
struct blend_screen {
  static uint32_t x(uint32_t cs, uint32_t cd) { return U - F((U - cs) * (U - cd)); }
};
struct blend_linear_burn {  // max(0, Cs + Cd − U), signed
  static uint32_t x(uint32_t cs, uint32_t cd) {
    int32_t v = static_cast<int32_t>(cs + cd) - static_cast<int32_t>(U);
    return static_cast<uint32_t>(std::max(0, v));
  }
};
struct blend_add {
  static uint32_t x(uint32_t cs, uint32_t cd) { return std::min(U, cs + cd); }
};
struct blend_darken {
  static uint32_t x(uint32_t cs, uint32_t cd) { return std::min(cs, cd); }
};
struct blend_lighten {
  static uint32_t x(uint32_t cs, uint32_t cd) { return std::max(cs, cd); }
};
struct blend_difference {
  static uint32_t x(uint32_t cs, uint32_t cd) { return cd > cs ? cd - cs : cs - cd; }
};
struct blend_overlay {  // decided by the pixel
  static uint32_t x(uint32_t cs, uint32_t cd) {
    return cd < 32640 ? 2 * F(cd * cs) : U - 2 * F((U - cd) * (U - cs));
  }
};
struct blend_hard_light {  // decided by the source
  static uint32_t x(uint32_t cs, uint32_t cd) {
    return cs < 32640 ? 2 * F(cd * cs) : U - 2 * F((U - cd) * (U - cs));
  }
};
struct blend_linear_light {  // Cd + 2 Cs − U limited to 0 … U, signed
  static uint32_t x(uint32_t cs, uint32_t cd) {
    int32_t v = static_cast<int32_t>(cd + 2 * cs) - static_cast<int32_t>(U);
    return static_cast<uint32_t>(std::clamp(v, 0, static_cast<int32_t>(U)));
  }
};
struct blend_pin_light {
  static uint32_t x(uint32_t cs, uint32_t cd) {
    return cs < 32640 ? std::min(2 * cs, cd) : std::max(cd, 2 * cs - U);
  }
};

// Step 2 of the separable kernels for one channel, a ≠ 0 and A ≠ 0:
// M = F(X(Cs, Cd) × a + Cs × (U − a) + U), Cd' = (c × M − p × Cd + a × Cd) / w.
template <class B>
inline uint16_t separable_channel(uint32_t cs, uint32_t cd, uint32_t a, uint32_t c, uint32_t p, uint32_t w) {
  uint32_t M = F(B::x(cs, cd) * a + cs * (U - a) + U);
  return static_cast<uint16_t>((c * M - p * cd + a * cd) / w);
}

// The separable composite of one pixel with c ≠ 0, source B, G, R = src[0..2]:
// A = F(a × U + c × U − a × c); a = 0 copies the source; otherwise, when A ≠ 0,
// p = F(a × c), w = c + a − p and each channel takes step 2. Alpha becomes A.
template <class B>
inline void separable_pixel(be_pixel* px, const uint16_t* src, uint32_t c) {
  uint32_t a = px->a;
  uint32_t A = F(a * U + c * U - a * c);
  if (a == 0) {
    px->b = src[0];
    px->g = src[1];
    px->r = src[2];
  } else if (A != 0) {
    uint32_t p = F(a * c);
    uint32_t w = c + a - p;
    px->b = separable_channel<B>(src[0], px->b, a, c, p, w);
    px->g = separable_channel<B>(src[1], px->g, a, c, p, w);
    px->r = separable_channel<B>(src[2], px->r, a, c, p, w);
  }
  px->a = static_cast<uint16_t>(A);
}

template <class B>
void separable_row(kernel_row& row) {
  be_pixel* px = row.pixels;
  const uint16_t* src = row.color_source;
  const int stride = row.color_stride;
  for (int i = 0; i < row.count; ++i, ++px, src += stride) {
    uint32_t c = row.coverage[i];
    if (c != 0) separable_pixel<B>(px, src, c);
  }
}

// The fine kernels' second and third steps on one pixel: supplement the
// composite X toward the pixel (Cd = (X × sup + Cd × (256 − sup)) >> 8, alpha
// likewise from A and a), then exchange with the colour-buffer element q:
// u = (mix × c) >> 16, v = 256 − u, P' = (Q u + P v) / 256, Q' = (Q v + P u) / 256.
inline void fine_finish(be_pixel* px, uint16_t* q, const uint32_t x[3], uint32_t A, uint32_t c, uint32_t mix,
                        uint32_t sup) {
  uint32_t p[4];
  p[0] = (x[0] * sup + px->b * (256 - sup)) >> 8;
  p[1] = (x[1] * sup + px->g * (256 - sup)) >> 8;
  p[2] = (x[2] * sup + px->r * (256 - sup)) >> 8;
  p[3] = (A * sup + px->a * (256 - sup)) >> 8;
  int64_t u = (mix * c) >> 16;
  int64_t v = 256 - u;
  uint16_t out[4];
  for (int k = 0; k < 4; ++k) {
    int64_t P = static_cast<uint16_t>(p[k]), Q = q[k];
    out[k] = static_cast<uint16_t>((Q * u + P * v) / 256);
    q[k] = static_cast<uint16_t>((Q * v + P * u) / 256);
  }
  px->b = out[0];
  px->g = out[1];
  px->r = out[2];
  px->a = out[3];
}

// Fine multiply / screen: test c ≠ 0; A = F(a U + c U − a c); X = Cs, or step 2
// of the separable kernel when a ≠ 0 and A ≠ 0; then fine_finish.
template <class B>
void fine_separable_row(kernel_row& row) {
  if (!row.brush) {
    kernel_normal(row);
    return;
  }
  const uint32_t mix = row.brush->params[bp::mix].value_u32;
  const uint32_t sup = row.brush->params[bp::supplement].value_u32;
  be_pixel* px = row.pixels;
  uint16_t* src = row.color_source;
  const int stride = row.color_stride;
  for (int i = 0; i < row.count; ++i, ++px, src += stride) {
    uint32_t c = row.coverage[i];
    if (c == 0) continue;
    uint32_t a = px->a;
    uint32_t A = F(a * U + c * U - a * c);
    uint32_t x[3] = {src[0], src[1], src[2]};
    if (a != 0 && A != 0) {
      uint32_t p = F(a * c);
      uint32_t w = c + a - p;
      x[0] = separable_channel<B>(src[0], px->b, a, c, p, w);
      x[1] = separable_channel<B>(src[1], px->g, a, c, p, w);
      x[2] = separable_channel<B>(src[2], px->r, a, c, p, w);
    }
    fine_finish(px, src, x, A, c, mix, sup);
  }
}

// (i × 2^24 + c × 2^16 − i × 256 × c) >> 24: the coverage byte i taken over by c.
inline uint8_t cover_byte(uint32_t i, uint32_t c) {
  return static_cast<uint8_t>((i * 16777216u + c * 65536u - i * 256 * c) >> 24);
}

}  // namespace

// Normal: see normal_pixel. The fastest form the processor has.
void kernel_normal_colour(kernel_row& row) {
  if (!kernel_normal_avx512(row) && !kernel_normal_avx2(row)) kernel_normal_plain(row);
}

// Calls f(pixel, colour, c) for every pixel of the row whose coverage c
// scales to a non-zero 8-bit value.
template <class F>
inline void each_covered(kernel_row& row, F f) {
  be_pixel* px = row.pixels;
  const uint16_t* src = row.color_source;
  const int stride = row.color_stride;
  for (int i = 0; i < row.count; ++i, ++px, src += stride) {
    uint32_t c = row.coverage[i];
    if (S(c) != 0) f(px, src, c);
  }
}

void kernel_normal_plain(kernel_row& row) {
  each_covered(row, [](be_pixel* px, const uint16_t* src, uint32_t c) { normal_pixel(px, src, c); });
}

// Flat: B, G, R = Cs; alpha = over16(a, c).
void kernel_flat(kernel_row& row) {
  each_covered(row, [](be_pixel* px, const uint16_t* src, uint32_t c) {
    px->b = src[0];
    px->g = src[1];
    px->r = src[2];
    px->a = static_cast<uint16_t>(over16(px->a, c));
  });
}

// Add alpha: B, G, R = Cs; alpha = min(65535, a + c).
void kernel_add_alpha(kernel_row& row) {
  each_covered(row, [](be_pixel* px, const uint16_t* src, uint32_t c) {
    px->b = src[0];
    px->g = src[1];
    px->r = src[2];
    px->a = static_cast<uint16_t>(std::min<uint32_t>(65535, px->a + c));
  });
}

// Border, b = brush parameter 38 (140 without a brush): the normal step, then
// the outer byte o takes the coverage (cover_byte), g = max(0, o − inner) and
// alpha = (g × b + min(((256 − b) × 65535) >> 8, alpha)) mod 65536.
void kernel_border(kernel_row& row) {
  const uint32_t b = row.brush ? static_cast<uint32_t>(row.brush->params[bp::border_opacity].value_i32) : 140;
  const uint32_t cap = ((256 - b) * 65535) >> 8;
  each_covered(row, [b, cap](be_pixel* px, const uint16_t* src, uint32_t c) {
    normal_pixel(px, src, c);
    px->flag1 = cover_byte(px->flag1, c);
    int32_t g = std::max(0, int32_t(px->flag1) - int32_t(px->flag0));
    px->a = static_cast<uint16_t>(static_cast<uint32_t>(g) * b + std::min<uint32_t>(cap, px->a));
  });
}

// Border inner pass: the inner byte takes the coverage (cover_byte).
void kernel_border_inner(kernel_row& row) {
  be_pixel* px = row.pixels;
  for (int i = 0; i < row.count; ++i, ++px) {
    uint32_t c = row.coverage[i];
    if (S(c) == 0) continue;
    px->flag0 = cover_byte(px->flag0, c);
  }
}

void kernel_multiply(kernel_row& row) { separable_row<blend_multiply>(row); }
void kernel_screen(kernel_row& row) { separable_row<blend_screen>(row); }
void kernel_linear_burn(kernel_row& row) { separable_row<blend_linear_burn>(row); }
void kernel_add(kernel_row& row) { separable_row<blend_add>(row); }
void kernel_darken(kernel_row& row) { separable_row<blend_darken>(row); }
void kernel_lighten(kernel_row& row) { separable_row<blend_lighten>(row); }
void kernel_difference(kernel_row& row) { separable_row<blend_difference>(row); }
void kernel_overlay(kernel_row& row) { separable_row<blend_overlay>(row); }
void kernel_hard_light(kernel_row& row) { separable_row<blend_hard_light>(row); }
void kernel_linear_light(kernel_row& row) { separable_row<blend_linear_light>(row); }
void kernel_pin_light(kernel_row& row) { separable_row<blend_pin_light>(row); }

// Fine normal: test S(c) ≠ 0; A = over16(a, c); X = the dab colour, or the
// normal composite of the dab colour over the pixel when S(a) ≠ 0 and A ≠ 0;
// then fine_finish with the colour-buffer element.
void kernel_fine_normal(kernel_row& row) {
  if (!row.brush) {
    kernel_normal(row);
    return;
  }
  const uint32_t mix = row.brush->params[bp::mix].value_u32;
  const uint32_t sup = row.brush->params[bp::supplement].value_u32;
  const uint32_t dab[3] = {row.color[2], row.color[1], row.color[0]};  // B, G, R
  be_pixel* px = row.pixels;
  uint16_t* src = row.color_source;
  const int stride = row.color_stride;
  for (int i = 0; i < row.count; ++i, ++px, src += stride) {
    uint32_t c = row.coverage[i];
    if (S(c) == 0) continue;
    uint32_t a = px->a;
    uint32_t t = S(a), s = S(c);
    uint32_t A = over16(a, c);
    uint32_t x[3] = {dab[0], dab[1], dab[2]};
    if (t != 0 && A != 0) {
      uint32_t h = (t * s * 257 + 128) >> 8;
      uint32_t m = (t + s) * 256 - h;
      x[0] = normal_channel(dab[0], px->b, t, s, h, m);
      x[1] = normal_channel(dab[1], px->g, t, s, h, m);
      x[2] = normal_channel(dab[2], px->r, t, s, h, m);
    }
    fine_finish(px, src, x, A, c, mix, sup);
  }
}

void kernel_fine_multiply(kernel_row& row) { fine_separable_row<blend_multiply>(row); }
void kernel_fine_screen(kernel_row& row) { fine_separable_row<blend_screen>(row); }

// Hue mixing, every pixel: both colours to 8-bit HSV; l = a + c − a (c + 1) / 65536;
// when l ≠ 0 the hues are unwrapped to the shorter way round and h, s, v are the
// c : a weighted means, the pixel becomes hsv_to_rgb_exact(h, s, v) << 8 and
// alpha l.
void kernel_hue(kernel_row& row) {
  be_pixel* px = row.pixels;
  const uint16_t* src = row.color_source;
  const int stride = row.color_stride;
  for (int i = 0; i < row.count; ++i, ++px, src += stride) {
    uint32_t c = row.coverage[i];
    uint32_t a = px->a;
    uint32_t l = a + c - a * (c + 1) / 65536;
    if (l == 0) continue;
    Hsv hs = rgb_to_hsv(Rgb(uint8_t(src[2] >> 8), uint8_t(src[1] >> 8), uint8_t(src[0] >> 8)));
    Hsv hd = rgb_to_hsv(Rgb(uint8_t(px->r >> 8), uint8_t(px->g >> 8), uint8_t(px->b >> 8)));
    int32_t h_s = hs.h, h_d = hd.h;
    if (h_s - h_d > 180) h_d += 360;
    if (h_d - h_s > 180) h_s += 360;
    uint32_t w = c + a;
    uint32_t h = (c * uint32_t(h_s) + a * uint32_t(h_d)) / w;
    uint32_t s = (c * hs.s + a * hd.s) / w;
    uint32_t v = (c * hs.v + a * hd.v) / w;
    while (h > 359) h -= 360;
    Rgb out = hsv_to_rgb_exact(Hsv(int32_t(h), uint8_t(s), uint8_t(v)));
    px->r = uint16_t(out.r << 8);
    px->g = uint16_t(out.g << 8);
    px->b = uint16_t(out.b << 8);
    px->a = uint16_t(l);
  }
}

void kernel_none(kernel_row&) {}

// Erase: alpha = erase16(a, c).
void kernel_erase(kernel_row& row) {
  const int n = row.count;
  const uint16_t* cov = row.coverage;
  be_pixel* px = row.pixels;
  for (int i = 0; i < n; ++i) {
    uint32_t c = cov[i], a = px[i].a;
    px[i].a = static_cast<uint16_t>(c != 0 ? erase16(a, c) : a);
  }
}

// Line erase: erase16 where a ≠ 0 and the stamp byte is the target stamp.
void kernel_line_erase(kernel_row& row) {
  const int32_t target = stroke_stamps.target;
  const int n = row.count;
  const uint16_t* cov = row.coverage;
  be_pixel* px = row.pixels;
  for (int i = 0; i < n; ++i) {
    uint32_t c = cov[i], a = px[i].a;
    bool hit = c != 0 && a != 0 && px[i].aux == target;
    px[i].a = static_cast<uint16_t>(hit ? erase16(a, c) : a);
  }
}

// Erase by pressure: e = ((c × 8 × k) >> 12) mod 65536; when e ≠ 0,
// alpha = (a × (256 − strength) + erase16(a, e) × strength) >> 8.
void kernel_erase_pressure(kernel_row& row, int32_t k, int32_t strength) {
  const uint32_t kk = static_cast<uint32_t>(k), st = static_cast<uint32_t>(strength);
  const int n = row.count;
  const uint16_t* cov = row.coverage;
  be_pixel* px = row.pixels;
  for (int i = 0; i < n; ++i) {
    uint32_t e = ((cov[i] * 8 * kk) >> 12) & 0xFFFF, a = px[i].a;
    uint32_t erased = (a * (256 - st) + erase16(a, e) * st) >> 8;
    px[i].a = static_cast<uint16_t>(e != 0 ? erased : a);
  }
}

// Stamp marking: the stamp byte of every covered pixel becomes the current
// stamp. Rows shorter than the vector form's sixteen pixels are marked faster
// one pixel at a time.
void kernel_stamp_mark(kernel_row& row) {
  if (row.count < 16 || !kernel_stamp_mark_avx512(row)) kernel_stamp_mark_plain(row);
}

void kernel_stamp_mark_plain(kernel_row& row) {
  const uint8_t stamp = static_cast<uint8_t>(stroke_stamps.counter);
  const int n = row.count;
  const uint16_t* cov = row.coverage;
  be_pixel* px = row.pixels;
  for (int i = 0; i < n; ++i) px[i].aux = cov[i] != 0 ? stamp : px[i].aux;
}

// The rows of a block one by one: the row kernel, then the stamp byte of
// every pixel whose coverage is not 0.
void kernel_block_by_rows(const kernel_block& b, brush_kernel normal) {
  for (int y = 0; y < b.rows; ++y) {
    kernel_row row;
    row.coverage = const_cast<uint16_t*>(b.coverage + y * b.coverage_stride);
    row.pixels = b.pixels + y * b.pixel_stride;
    row.count = b.count;
    row.color_source = const_cast<uint16_t*>(b.color_source);
    row.color_stride = 0;
    normal(row);
    if (!b.stamp) continue;
    for (int i = 0; i < b.count; ++i)
      if (row.coverage[i] != 0) row.pixels[i].aux = b.stamp_value;
  }
}

void kernel_normal_colour_rows(const kernel_block& block) {
  if (!kernel_normal_rows_avx512(block)) kernel_block_by_rows(block, kernel_normal_colour);
}

void kernel_normal_rows_plain(const kernel_block& block) { kernel_block_by_rows(block, kernel_normal_plain); }

// Layer mask, g = the colour manager's mask grey: for h = c >> 8 ≠ 0,
// alpha = (h × g × U − a × h × 255 + a × 65025) / 65025 + 1, kept to 16 bits.
void kernel_layer_mask(kernel_row& row) {
  const uint32_t g = get_layer_mask_color();
  be_pixel* px = row.pixels;
  for (int i = 0; i < row.count; ++i, ++px) {
    uint32_t h = row.coverage[i] >> 8;
    if (h == 0) continue;
    uint32_t a = px->a;
    px->a = static_cast<uint16_t>((h * g * U - a * h * 255 + a * 65025) / 65025 + 1);
  }
}

// Selection add: plane = min(255, (c >> 8) + plane).
void kernel_selection_add(kernel_row& row) {
  const int n = row.count;
  const uint16_t* cov = row.coverage;
  uint8_t* plane = row.plane;
  for (int i = 0; i < n; ++i) plane[i] = static_cast<uint8_t>(std::min<uint32_t>(255, (cov[i] >> 8) + plane[i]));
}

// Selection subtract: plane = max(0, plane − (c >> 8)).
void kernel_selection_subtract(kernel_row& row) {
  const int n = row.count;
  const uint16_t* cov = row.coverage;
  uint8_t* plane = row.plane;
  for (int i = 0; i < n; ++i) {
    uint32_t h = cov[i] >> 8, p = plane[i];
    plane[i] = static_cast<uint8_t>(p > h ? p - h : 0);
  }
}

// Alpha mixing, signed: every pixel adds a to sum and 1 to count; with
// k = (c × strength) >> 16, alpha = (a × (256 − k) + target × k) / 256 truncated
// toward zero. The row's sums go into the shared record atomically.
void kernel_alpha_mix(kernel_row& row, c_alpha_mix& mix) {
  const int64_t strength = mix.strength, target = mix.target;
  int64_t sum = 0;
  be_pixel* px = row.pixels;
  for (int i = 0; i < row.count; ++i, ++px) {
    int64_t a = px->a;
    sum += a;
    int64_t k = (int64_t(row.coverage[i]) * strength) >> 16;
    px->a = static_cast<uint16_t>((a * (256 - k) + target * k) / 256);
  }
  if (row.count > 0) {
    std::atomic_ref<int64_t>(mix.sum).fetch_add(sum);
    std::atomic_ref<int32_t>(mix.count).fetch_add(row.count);
  }
}

}  // namespace paint
