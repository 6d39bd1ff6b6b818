#include "raster/blend/blend_modes.h"

#include <cmath>
#include <cstring>

#include "raster/blend/blend_fast_modes.h"
#include "raster/blend/colr_forms.h"
#include "raster/blend/colr_steps.h"

namespace paint {

namespace blend_mode {

// Lum(r, g, b) = 0.299 r + 0.587 g + 0.114 b on channels scaled to 0 … 1.
// 1. c = source + (Lum(destination) - Lum(source)) in each channel;
// 2. L = Lum(c), n = min(c), x = max(c), both taken before either correction;
// 3. n < 0 (or NaN): c = L + L (c - L) / (L - n);
// 4. x > 1 and x - L > 2.22045e-16: c = L + (c - L)(1 - L) / (x - L);
// 5. each channel × 255, truncated toward zero.
void colr(const uint8_t* d, const uint8_t* s, int out[3]) {
  const double k = 1.0 / 255.0;
  const double db = d[0] * k, dg = d[1] * k, dr = d[2] * k;
  const double sb = s[0] * k, sg = s[1] * k, sr = s[2] * k;
  const double m = (0.299 * dr + 0.587 * dg + 0.114 * db) - (0.299 * sr + 0.587 * sg + 0.114 * sb);
  double c[3] = {sb + m, sg + m, sr + m};  // B, G, R
  const double lum = 0.299 * c[2] + 0.587 * c[1] + 0.114 * c[0];
  const double n = std::min(c[0], std::min(c[1], c[2]));
  const double x = std::max(c[0], std::max(c[1], c[2]));
  if (!(n >= 0)) {
    for (double& v : c) v = lum + lum * (v - lum) / (lum - n);
  }
  if (x > 1 && x - lum > 2.22045e-16) {
    for (double& v : c) v = lum + (v - lum) * (1 - lum) / (x - lum);
  }
  // Truncation toward zero; a value outside 0 … 255 (only rounding or a zero
  // spread can make one) is held at the nearer end instead of wrapping a byte.
  for (int i = 0; i < 3; ++i) {
    const double v = c[i] * 255;
    out[i] = v > 0 ? (v < 255 ? int(v) : 255) : 0;
  }
}

namespace {

// The fast form works on exact integers where colr's doubles only round. With
// Ld = 299 dR + 587 dG + 114 dB, Ls the same of the source and M = Ld − Ls,
// each channel c × 255000 is X = 1000 s + M and Lum × 255000 is Ld (the
// weights add up to 1). Exactly, 255 c after the corrections is
//   none  (0 <= X <= 255000 for all): X / 1000,
//   low   (min X < 0):               (X − min X) Ld / (1000 (Ld − min X)),
//   high  (max X > 255000):          255 − (max X − X)(255000 − Ld) / (1000 (max X − Ld)),
// an exact integer times a scale that is one quotient a pixel, taken in float
// (rounding it, then the thousandth and the product, puts the value within
// 6.1·10^−5 of the exact one). An exact value that is not an integer lies at
// least 1 / (1000 × the denominator) >= 1.9·10^−9 from one, and colr's doubles
// come closer to it than that (their error, carried through the corrections,
// stays below 10^−4 of that gap), so colr truncates it as the exact value
// does. The float decides every channel that is not within colr_margin of an
// integer from 1 to 255 (0 truncates alike from both sides); the pixels it
// leaves go through colr's doubles step for step, and so do grey sources over
// a black or white destination (every channel exactly at 0 or 1, which colr's
// doubles may see just outside and then divide by a rounding residue). No
// pixel is corrected at both ends: the channels' X differ by at most 255000.
// Nor can colr's doubles take other corrections than the exact values: min X
// = 0 or max X = 255000 makes M, and so every X, a multiple of 1000; the pixel
// is uncorrected and its channels integers, which colr_margin catches.
// One case is common: a pixel corrected at the top only has its largest
// channels exactly at 255. colr gives them as (Lum + (x − Lum)(1 − Lum) /
// (x − Lum)) × 255 with x the largest value; where Lum >= 0.5 in doubles
// (Ld > 127500), 1 − Lum is exact, the quotient is within one unit in the last
// place of it, and the sum rounds to exactly 1, so they are 255. Below, that
// one comparison is made again in doubles as colr makes it. The pixels left to
// the doubles are listed in colr_lists (colr_forms.h).

// One channel's byte, 255 c = top + (X − base) r, and whether an integer from
// 1 to 255 lies within colr_margin of it, too near for the float to decide:
// then the value less and the value plus the margin truncate differently (a
// value within the margin of 0 truncates to 0 both ways, as colr's does). The
// value lies within 6.1·10^−5 of 0 … 255, so truncating it needs no clamp.
inline __attribute__((always_inline)) int32_t colr_channel(float x, float base, float top, float r, int32_t at_top,
                                                           int32_t& edge) {
  const float v = top + (x - base) * r;
  const int32_t up = int32_t(v + colr_margin), down = int32_t(v - colr_margin);
  // The largest channels of a pixel corrected at the top are 255 here and
  // decided apart.
  edge |= (up != down) & (1 - (at_top & (x == base)));
  return up;
}

// The float form over a block. Every integer above is below 2^24, so float
// sums and products of them are exact; top is 255 and base max X for a pixel
// corrected at the top (the product then negative), base is min X for one
// corrected at the bottom, else both are 0. Written this way (whole pixels in,
// the cases chosen once a pixel and as products with 0 and 1, no clamps) the
// loop vectorises with the one division.
inline __attribute__((always_inline)) void colr_lanes(const uint8_t* d, const uint8_t* s, uint8_t* out, int len,
                                                      int32_t* redo) {
  for (int i = 0; i < len; ++i) {
    uint32_t dw, sw;
    std::memcpy(&dw, d + 4 * i, 4);
    std::memcpy(&sw, s + 4 * i, 4);
    const int32_t sb = int32_t(sw & 255), sg = int32_t(sw >> 8 & 255), sr = int32_t(sw >> 16 & 255);
    const float ld = 299.0f * float(int32_t(dw >> 16 & 255)) + 587.0f * float(int32_t(dw >> 8 & 255)) +
                     114.0f * float(int32_t(dw & 255));
    const float m = ld - (299.0f * float(sr) + 587.0f * float(sg) + 114.0f * float(sb));
    const float x0 = 1000.0f * float(sb) + m, x1 = 1000.0f * float(sg) + m, x2 = 1000.0f * float(sr) + m;
    const float lo = std::min(x0, std::min(x1, x2));
    const float hi = std::max(x0, std::max(x1, x2));
    const int32_t low = lo < 0, high = hi > 255000;
    const float use_low = float(low), use_high = float(high);
    // The scale: a quotient of exact integers (1 / 1 uncorrected), then the
    // thousandth.
    const float num = 1 + use_low * (ld - 1) + use_high * (254999 - ld);
    const float den = 1 + use_low * (ld - lo - 1) + use_high * (hi - ld - 1);
    const float r = num / den * 0.001f;
    const float base = use_low * lo + use_high * hi, top = use_high * 255;
    int32_t edge = 0;
    const int32_t b = colr_channel(x0, base, top, r, high, edge), g = colr_channel(x1, base, top, r, high, edge),
                  rd = colr_channel(x2, base, top, r, high, edge);
    const int32_t grey = (sb == sg) & (sg == sr);
    const int32_t again = edge | (grey & ((lo <= 0) | (hi >= 255000)));
    redo[i] = again ? colr_again : (high & (ld <= 127500)) ? colr_top : colr_decided;
    const uint32_t w = uint32_t(b | g << 8 | rd << 16);
    std::memcpy(out + 4 * i, &w, 4);
  }
}

inline __attribute__((always_inline)) void colr_gather(colr_lists& l, const uint8_t* d, const uint8_t* s, int first,
                                                       int len) {
  for (int i = 0; i < len; ++i) {
    const size_t at = 4 * size_t(first + i);
    if (l.redo[i] == colr_again) {
      std::memcpy(&l.again_d[l.again_count], d + at, 4), std::memcpy(&l.again_s[l.again_count], s + at, 4);
      l.again[l.again_count++] = first + i;
    }
    if (l.redo[i] == colr_top) {
      std::memcpy(&l.top_d[l.top_count], d + at, 4), std::memcpy(&l.top_s[l.top_count], s + at, 4);
      l.top[l.top_count++] = first + i;
    }
  }
}

// Runs the doubles over the listed pixels and writes their results: the
// again pixels whole; for the top pixels that colr puts below 255, every
// channel that is 255 (the largest ones; no other channel of such a pixel is
// 255) loses one.
template <bool Wide>
inline __attribute__((always_inline)) void colr_flush(colr_lists& l, uint8_t* out) {
  colr_doubles(l.again_d, l.again_s, l.result, l.again_count);
  for (int j = 0; j < l.again_count; ++j) std::memcpy(out + 4 * size_t(l.again[j]), &l.result[j], 4);
#if KV_HAVE_AVX2
  if constexpr (Wide)
    colr_top_doubles_wide(l.top_d, l.top_s, l.result, l.top_count);
  else
#endif
    colr_top_doubles(l.top_d, l.top_s, l.result, l.top_count);
  for (int j = 0; j < l.top_count; ++j) {
    if (!l.result[j]) continue;
    uint8_t* px = out + 4 * size_t(l.top[j]);
    for (int c = 0; c < 3; ++c) px[c] = uint8_t(px[c] - (px[c] == 255));
  }
  l.again_count = l.top_count = 0;
}

template <bool Wide>
inline __attribute__((always_inline)) void colr_pixels_body(const uint8_t* d, const uint8_t* s, uint8_t* out, int n) {
  colr_lists l;
  for (int start = 0; start < n; start += colr_block_pixels) {
    const int len = std::min(colr_block_pixels, n - start);
    colr_lanes(d + 4 * start, s + 4 * start, out + 4 * start, len, l.redo);
#if KV_HAVE_AVX2
    if constexpr (Wide)
      colr_gather_wide(l, d, s, start, len);
    else
#endif
      colr_gather(l, d, s, start, len);
    if (std::max(l.again_count, l.top_count) > colr_lists::capacity - colr_block_pixels) colr_flush<Wide>(l, out);
  }
  colr_flush<Wide>(l, out);
}

}  // namespace

#if KV_HAVE_AVX2
KV_BLEND_AVX512_TARGET static void colr_pixels_avx512_form(const uint8_t* d, const uint8_t* s, uint8_t* out, int n) {
  colr_pixels_body<true>(d, s, out, n);
}
__attribute__((target("avx2"))) static void colr_pixels_avx2_form(const uint8_t* d, const uint8_t* s, uint8_t* out,
                                                                  int n) {
  colr_pixels_body<false>(d, s, out, n);
}
#endif
static void colr_pixels_base_form(const uint8_t* d, const uint8_t* s, uint8_t* out, int n) {
  colr_pixels_body<false>(d, s, out, n);
}

bool colr_pixels_in_form(int form, const uint8_t* d, const uint8_t* s, uint8_t* out, int n) {
  switch (form) {
    case 0: colr_pixels_base_form(d, s, out, n); return true;
#if KV_HAVE_AVX2
    case 1: if (!kv_cpu_has_avx2()) return false; colr_pixels_avx2_form(d, s, out, n); return true;
    case 2: if (!kv_cpu_has_avx512()) return false; colr_pixels_avx512_form(d, s, out, n); return true;
    case 3: if (!colr_has_byte_dot_products()) return false; colr_pixels_vnni(d, s, out, n); return true;
#endif
    default: return false;
  }
}

void colr_pixels(const uint8_t* d, const uint8_t* s, uint8_t* out, int n) {
#if KV_HAVE_AVX2
  static void (*const form)(const uint8_t*, const uint8_t*, uint8_t*, int) =
      colr_has_byte_dot_products() ? colr_pixels_vnni
      : kv_cpu_has_avx512()   ? colr_pixels_avx512_form
      : kv_cpu_has_avx2()     ? colr_pixels_avx2_form
                              : colr_pixels_base_form;
  form(d, s, out, n);
#else
  colr_pixels_base_form(d, s, out, n);
#endif
}

}  // namespace blend_mode

blend_mode_fn blend_mode_by_key(uint32_t key) {
  switch (key) {
#define KV_BLEND_MODE(name, text) \
  case blend_keys::name: return blend_mode::name;
#include "raster/blend/blend_modes.inc"
    default: return nullptr;
  }
}

bool is_builtin_blend_key(uint32_t key) {
  return key == blend_keys::norm || key == blend_keys::colr || blend_mode_by_key(key) != nullptr;
}

}  // namespace paint
