#include "raster/blend_modes.h"

#include <cstring>

#include "raster/blend_fast_modes.h"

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

// The plane form works on exact integers where colr's doubles only round:
// with M = 299 (dR − sR) + 587 (dG − sG) + 114 (dB − sB), each channel
// c × 255000 is X = 1000 s + M, and Lum × 255000000 is L = 299 X_R + 587 X_G +
// 114 X_B. The corrections are continuous and become
//   low  (min X < 0):        c − Lum scaled by L / (L − 1000 min X),
//   high (max X > 255000):   c − Lum scaled by (255000000 − L) / (1000 max X − L),
// so that 255 c = (L + (1000 X − L) g) / 10^6 with g the product of the chosen
// scales; without a correction 255 c = X / 1000 exactly. Every integer here fits
// 32 bits, g is taken in float, and the float value of 255 c is within 10^−3
// of the exact one wherever it lies in 0 … 256. colr's doubles are within
// 10^−9 of the exact value, so both truncate alike unless the value lies within
// colr_margin of an integer from 1 to 255 (0 truncates alike from both sides).
// Those pixels, and greys outside 0 … 1 (where colr divides by a rounding
// residue), are computed again with colr's doubles, step for step (the
// largest channel of a pixel corrected at the top is exactly 255 and always
// among them).
constexpr float colr_margin = 1.0f / 256;

struct colr_block {
  alignas(64) int32_t planes[6][256];  // d B, G, R, s B, G, R widened
  alignas(64) int32_t result[3][256];
  alignas(64) int32_t redo[256];
  alignas(64) int32_t again[6][256];   // the pixels to compute again, packed
  alignas(64) int32_t again_result[3][256];
  alignas(64) int32_t again_index[256];
  alignas(64) uint8_t redo_bytes[256 + 8];
};

// colr's arithmetic over packed planes, step for step, so the results are
// colr's own.
inline __attribute__((always_inline)) void colr_doubles(const int32_t (*planes)[256], int32_t (*result)[256],
                                                        int len) {
  const double k = 1.0 / 255.0;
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
}

// One channel: its byte, and whether colr must decide it (see above).
inline __attribute__((always_inline)) void colr_channel(int32_t x, int32_t l, float g, int32_t plain,
                                                        int32_t& out, int32_t& redo) {
  // Without a correction: ⌊X / 1000⌋ for X in 0 … 255000, from (X + ½) / 1000,
  // which lies at least 1/2000 inside the integer's interval; on an integer
  // colr's rounding decides.
  const int32_t exact = int32_t((float(x) + 0.5f) * 0.001f);
  const int32_t exact_edge = (x == 1000 * exact) & (x > 0);
  // Held to −1 … 256 (NaN to −1) before any conversion to an integer.
  const float u = (float(l) + float(1000 * x - l) * g) * 1e-6f;
  const float v = std::min(256.0f, std::max(-1.0f, u));  // max(−1, NaN) is −1
  // Distance to the nearest integer (adding and taking away 1.5 × 2^23 rounds
  // a float of this range to an integer).
  const float near = v - ((v + 12582912.0f) - 12582912.0f);
  const int32_t float_edge =
      (v > 1 - colr_margin) & (v < 255 + colr_margin) & (near < colr_margin) & (near > -colr_margin);
  const int32_t corrected = std::min(255, std::max(0, int32_t(v)));
  out = corrected + plain * (exact - corrected);
  redo |= (plain & exact_edge) | ((1 - plain) & float_edge);
}

inline __attribute__((always_inline)) void colr_lanes(const uint8_t* const d[3], const uint8_t* const s[3], int start,
                                                      int len, colr_block& k) {
  // Widened to int first: the vectoriser handles byte → int → float, not
  // bytes and floats in one loop.
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < len; ++i) k.planes[c][i] = d[c][start + i], k.planes[3 + c][i] = s[c][start + i];
  for (int i = 0; i < len; ++i) {
    const int32_t sb = k.planes[3][i], sg = k.planes[4][i], sr = k.planes[5][i];
    const int32_t m = 299 * (k.planes[2][i] - sr) + 587 * (k.planes[1][i] - sg) + 114 * (k.planes[0][i] - sb);
    const int32_t x0 = 1000 * sb + m, x1 = 1000 * sg + m, x2 = 1000 * sr + m;
    const int32_t l = 299 * x2 + 587 * x1 + 114 * x0;
    const int32_t lo = std::min(x0, std::min(x1, x2));
    const int32_t hi = std::max(x0, std::max(x1, x2));
    const int32_t low = lo < 0, high = hi > 255000;
    const int32_t grey = (sb == sg) & (sg == sr);
    // Both scales are computed and chosen; a scale not chosen may divide by 0.
    const float gl = float(l) / float(l - 1000 * lo), gh = float(255000000 - l) / float(1000 * hi - l);
    const float g = (low ? gl : 1.0f) * (high ? gh : 1.0f);
    const int32_t plain = !(low | high);
    int32_t redo = grey & ((lo <= 0) | (hi >= 255000));
    colr_channel(x0, l, g, plain, k.result[0][i], redo);
    colr_channel(x1, l, g, plain, k.result[1][i], redo);
    colr_channel(x2, l, g, plain, k.result[2][i], redo);
    k.redo[i] = redo;
  }
}

inline __attribute__((always_inline)) void colr_planes_body(const uint8_t* const d[3], const uint8_t* const s[3],
                                                            uint8_t* const out[3], int n) {
  colr_block k;
  for (int start = 0; start < n; start += 256) {
    const int len = std::min(256, n - start);
    colr_lanes(d, s, start, len, k);
    // The flags as bytes, read eight at a time: only the pixels to do again
    // cost a step.
    for (int i = 0; i < len; ++i) k.redo_bytes[i] = uint8_t(k.redo[i]);
    std::memset(k.redo_bytes + len, 0, 8);
    int again = 0;
    for (int i = 0; i < len; i += 8) {
      uint64_t w;
      std::memcpy(&w, k.redo_bytes + i, 8);
      while (w) {
        k.again_index[again++] = i + (__builtin_ctzll(w) >> 3);
        w &= w - 1;
      }
    }
    for (int j = 0; j < again; ++j)
      for (int p = 0; p < 6; ++p) k.again[p][j] = k.planes[p][k.again_index[j]];
    colr_doubles(k.again, k.again_result, again);
    for (int j = 0; j < again; ++j)
      for (int c = 0; c < 3; ++c) k.result[c][k.again_index[j]] = k.again_result[c][j];
    for (int c = 0; c < 3; ++c) {
      uint8_t* __restrict o = out[c] + start;
      const int32_t* __restrict r = k.result[c];
      for (int i = 0; i < len; ++i) o[i] = uint8_t(r[i]);
    }
  }
}

}  // namespace

KV_BLEND_FORMS(void, colr_planes, (const uint8_t* const d[3], const uint8_t* const s[3], uint8_t* const out[3], int n),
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
