#include "raster/blend_modes.h"

#include "base/cpu_targets.h"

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

inline __attribute__((always_inline)) void colr_planes_body(const uint8_t* const d[3], const uint8_t* const s[3],
                                                            uint8_t* const out[3], int n) {
  const double k = 1.0 / 255.0;
  // Widened to int first: the vectoriser handles byte → int → double, not
  // byte → double in one step.
  alignas(64) int32_t planes[6][256];
  alignas(64) int32_t result[3][256];
  const uint8_t *d0 = d[0], *d1 = d[1], *d2 = d[2], *s0 = s[0], *s1 = s[1], *s2 = s[2];
  for (int start = 0; start < n; start += 256) {
    const int len = std::min(256, n - start);
    for (int i = 0; i < len; ++i) {
      planes[0][i] = d0[start + i], planes[1][i] = d1[start + i], planes[2][i] = d2[start + i];
      planes[3][i] = s0[start + i], planes[4][i] = s1[start + i], planes[5][i] = s2[start + i];
    }
    for (int i = 0; i < len; ++i) {
      const double db = planes[0][i] * k, dg = planes[1][i] * k, dr = planes[2][i] * k;
      const double sb = planes[3][i] * k, sg = planes[4][i] * k, sr = planes[5][i] * k;
      const double m = (0.299 * dr + 0.587 * dg + 0.114 * db) - (0.299 * sr + 0.587 * sg + 0.114 * sb);
      double c0 = sb + m, c1 = sg + m, c2 = sr + m;
      const double lum = 0.299 * c2 + 0.587 * c1 + 0.114 * c0;
      const double lo = std::min(c0, std::min(c1, c2));
      const double hi = std::max(c0, std::max(c1, c2));
      // Both corrections are computed and then chosen, so the loop has no
      // branches; a correction not chosen may divide by zero and is dropped.
      const bool low = !(lo >= 0);
      const double l0 = lum + lum * (c0 - lum) / (lum - lo), l1 = lum + lum * (c1 - lum) / (lum - lo),
                   l2 = lum + lum * (c2 - lum) / (lum - lo);
      c0 = low ? l0 : c0, c1 = low ? l1 : c1, c2 = low ? l2 : c2;
      const bool high = hi > 1 && hi - lum > 2.22045e-16;
      const double h0 = lum + (c0 - lum) * (1 - lum) / (hi - lum), h1 = lum + (c1 - lum) * (1 - lum) / (hi - lum),
                   h2 = lum + (c2 - lum) * (1 - lum) / (hi - lum);
      c0 = high ? h0 : c0, c1 = high ? h1 : c1, c2 = high ? h2 : c2;
      const double v0 = c0 * 255, v1 = c1 * 255, v2 = c2 * 255;
      result[0][i] = v0 > 0 ? (v0 < 255 ? int(v0) : 255) : 0;
      result[1][i] = v1 > 0 ? (v1 < 255 ? int(v1) : 255) : 0;
      result[2][i] = v2 > 0 ? (v2 < 255 ? int(v2) : 255) : 0;
    }
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < len; ++i) out[c][start + i] = uint8_t(result[c][i]);
  }
}

}  // namespace

KV_AVX2_FORMS(void, colr_planes, (const uint8_t* const d[3], const uint8_t* const s[3], uint8_t* const out[3], int n),
              (d, s, out, n), colr_planes_body)

}  // namespace blend_mode

blend_mode_fn blend_mode_by_key(uint32_t key) {
  using namespace blend_keys;
  switch (key) {
    case lddg: return blend_mode::lddg;
    case sub: return blend_mode::sub;
    case mul: return blend_mode::mul;
    case scrn: return blend_mode::scrn;
    case over: return blend_mode::over;
    case hlit: return blend_mode::hlit;
    case vlit: return blend_mode::vlit;
    case llit: return blend_mode::llit;
    case plit: return blend_mode::plit;
    case div: return blend_mode::div;
    case idiv: return blend_mode::idiv;
    case lbrn: return blend_mode::lbrn;
    case dark: return blend_mode::dark;
    case lite: return blend_mode::lite;
    case diff: return blend_mode::diff;
    case smud: return blend_mode::smud;
    default: return nullptr;
  }
}

bool is_builtin_blend_key(uint32_t key) {
  return key == blend_keys::norm || key == blend_keys::colr || blend_mode_by_key(key) != nullptr;
}

}  // namespace paint
