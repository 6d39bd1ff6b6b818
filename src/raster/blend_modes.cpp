#include "raster/blend_modes.h"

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
