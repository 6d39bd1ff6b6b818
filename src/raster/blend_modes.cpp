#include "raster/blend_modes.h"

#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// The fast form works on exact integers where colr's doubles only round. With
// Ld = 299 dR + 587 dG + 114 dB, Ls the same of the source and M = Ld − Ls,
// each channel c × 255000 is X = 1000 s + M and Lum × 255000 is Ld. The
// corrections are continuous and become
//   low  (min X < 0):       c − Lum scaled by Ld / (Ld − min X),
//   high (max X > 255000):  c − Lum scaled by (255000 − Ld) / (max X − Ld),
// so that 255 c = (Ld + (X − Ld) g) / 1000 with g the product of the chosen
// scales, taken in float as one quotient of two products (one division a
// pixel). X − Ld = 1000 s − Ls is an exact integer, and the float value of
// 255 c is within 2·10^−4 of the exact one; without a correction (g = 1) it
// truncates exactly unless X / 1000 is an integer, that is unless M is a
// multiple of 1000. colr's doubles are within 10^−9 of the exact value, so both
// truncate alike unless the value lies within colr_margin of an integer from 1
// to 255 (0 truncates alike from both sides). Those pixels, the uncorrected
// ones with M a multiple of 1000, and greys outside 0 … 1 (where colr divides
// by a rounding residue) are computed again with colr's doubles, step for step
// (the largest channel of a pixel corrected at the top is exactly 255 and
// always among them).
constexpr float colr_margin = 1.0f / 256;
constexpr int colr_block_pixels = 256;

struct colr_block {
  alignas(64) uint32_t out[colr_block_pixels];
  alignas(64) int32_t redo[colr_block_pixels];
  alignas(64) int32_t again_index[colr_block_pixels];
  // The pixels to compute again, packed (room for one vector past the end).
  alignas(64) uint32_t again_d[colr_block_pixels + 16], again_s[colr_block_pixels + 16];
  alignas(64) uint32_t again_out[colr_block_pixels + 16];
  uint16_t again_masks[colr_block_pixels / 16];
};

// colr's arithmetic over packed pixels, step for step, so the results are
// colr's own.
inline __attribute__((always_inline)) void colr_doubles(const uint32_t* dw, const uint32_t* sw, uint32_t* out,
                                                        int len) {
  const double k = 1.0 / 255.0;
  for (int i = 0; i < len; ++i) {
    const double db = int32_t(dw[i] & 255) * k, dg = int32_t(dw[i] >> 8 & 255) * k,
                 dr = int32_t(dw[i] >> 16 & 255) * k;
    const double sb = int32_t(sw[i] & 255) * k, sg = int32_t(sw[i] >> 8 & 255) * k,
                 sr = int32_t(sw[i] >> 16 & 255) * k;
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
    const int32_t b = v0 > 0 ? (v0 < 255 ? int32_t(v0) : 255) : 0;
    const int32_t g = v1 > 0 ? (v1 < 255 ? int32_t(v1) : 255) : 0;
    const int32_t r = v2 > 0 ? (v2 < 255 ? int32_t(v2) : 255) : 0;
    out[i] = uint32_t(b | g << 8 | r << 16);
  }
}

// One channel from the float form, 255 c = a + t g with a = Ld / 1000 and g
// already divided by 1000: its byte, and whether it lies too near an integer
// for the float to decide. (Above 255 + colr_margin no value reaches.)
inline __attribute__((always_inline)) int32_t colr_channel(int32_t t, float a, float g, int32_t& edge) {
  const float v = a + float(t) * g;
  // Distance to the nearest integer (adding and taking away 1.5 × 2^23 rounds
  // a float of this range to an integer).
  const float near = v - ((v + 12582912.0f) - 12582912.0f);
  const int32_t inside = v > 1 - colr_margin, close = std::fabs(near) < colr_margin;
  edge |= inside & close;
  return std::min(255, std::max(0, int32_t(v)));
}

// The float form over a block; the way the loop is written (whole pixels in,
// integer selects kept out of the float quotient, no float clamps) is what
// lets it vectorise.
inline __attribute__((always_inline)) void colr_lanes(const uint8_t* d, const uint8_t* s, int len, colr_block& k) {
  for (int i = 0; i < len; ++i) {
    uint32_t dw, sw;
    std::memcpy(&dw, d + 4 * i, 4);
    std::memcpy(&sw, s + 4 * i, 4);
    int32_t db = int32_t(dw & 255), dg = int32_t(dw >> 8 & 255), dr = int32_t(dw >> 16 & 255);
    int32_t sb = int32_t(sw & 255), sg = int32_t(sw >> 8 & 255), sr = int32_t(sw >> 16 & 255);
    int32_t ld = 299 * dr + 587 * dg + 114 * db;
    int32_t ls = 299 * sr + 587 * sg + 114 * sb, m = ld - ls;
    int32_t x0 = 1000 * sb + m, x1 = 1000 * sg + m, x2 = 1000 * sr + m;
    int32_t lo = std::min(x0, std::min(x1, x2));
    int32_t hi = std::max(x0, std::max(x1, x2));
    int32_t low = lo < 0, high = hi > 255000;
    float lf = float(ld);
    // Both scales' factors are computed and chosen; every one is exact.
    float dlo = lf - float(lo), nhi = 255000.0f - lf, dhi = float(hi) - lf;
    float g = ((low ? lf : 1.0f) * (high ? nhi : 1.0f)) / ((low ? dlo : 1.0f) * (high ? dhi : 1.0f)) * 0.001f;
    float a = lf * 0.001f;
    int32_t edge = 0;
    int32_t b = colr_channel(1000 * sb - ls, a, g, edge), gr = colr_channel(1000 * sg - ls, a, g, edge),
            r = colr_channel(1000 * sr - ls, a, g, edge);
    // M a multiple of 1000: (M + 256000 + ½) / 1000 lies at least 1/2000
    // inside an integer's interval, so its float truncation is exact.
    int32_t q = int32_t((float(m + 256000) + 0.5f) * 0.001f);
    int32_t whole = m + 256000 == 1000 * q;
    int32_t plain = 1 - (low | high);
    int32_t grey = (sb == sg) & (sg == sr);
    k.redo[i] = (plain & whole) | ((1 - plain) & edge) | (grey & ((lo <= 0) | (hi >= 255000)));
    k.out[i] = uint32_t(b | gr << 8 | r << 16);
  }
}

#if KV_HAVE_AVX2
KV_AVX512_BEGIN
// The pixels to compute again packed by the processor's compress step, 16 at
// a time; the masks are kept to spread the results back.
int colr_pack_again_wide(colr_block& k, const uint8_t* d, const uint8_t* s, int len) {
  int again = 0;
  for (int i = 0, g = 0; i < len; i += 16, ++g) {
    const __mmask16 in = len - i >= 16 ? __mmask16(0xffff) : __mmask16((1u << (len - i)) - 1);
    const __m512i redo = _mm512_maskz_loadu_epi32(in, k.redo + i);
    const __mmask16 r = _mm512_mask_test_epi32_mask(in, redo, redo);
    k.again_masks[g] = r;
    if (!r) continue;
    const __m512i dv = _mm512_maskz_loadu_epi32(in, d + 4 * i), sv = _mm512_maskz_loadu_epi32(in, s + 4 * i);
    _mm512_storeu_si512(k.again_d + again, _mm512_maskz_compress_epi32(r, dv));
    _mm512_storeu_si512(k.again_s + again, _mm512_maskz_compress_epi32(r, sv));
    again += __builtin_popcount(r);
  }
  return again;
}

void colr_spread_again_wide(colr_block& k, int len) {
  int at = 0;
  for (int i = 0, g = 0; i < len; i += 16, ++g) {
    const __mmask16 r = k.again_masks[g];
    if (!r) continue;
    const __m512i got = _mm512_loadu_si512(k.again_out + at);
    const __m512i out = _mm512_load_si512(k.out + i);
    _mm512_store_si512(k.out + i, _mm512_mask_expand_epi32(out, r, got));
    at += __builtin_popcount(r);
  }
}
KV_AVX512_END
#endif

template <bool Wide>
inline __attribute__((always_inline)) void colr_pixels_body(const uint8_t* d, const uint8_t* s, uint8_t* out, int n) {
  colr_block k;
  for (int start = 0; start < n; start += colr_block_pixels) {
    const int len = std::min(colr_block_pixels, n - start);
    const uint8_t* db = d + 4 * start;
    const uint8_t* sb = s + 4 * start;
    colr_lanes(db, sb, len, k);
#if KV_HAVE_AVX2
    if constexpr (Wide) {
      const int again = colr_pack_again_wide(k, db, sb, len);
      colr_doubles(k.again_d, k.again_s, k.again_out, again);
      colr_spread_again_wide(k, len);
    } else
#endif
    {
      // Branch-free packing: every index is written, the count moves on only
      // for a pixel to do again.
      int again = 0;
      for (int i = 0; i < len; ++i) {
        k.again_index[again] = i;
        again += k.redo[i];
      }
      for (int j = 0; j < again; ++j) {
        std::memcpy(&k.again_d[j], db + 4 * k.again_index[j], 4);
        std::memcpy(&k.again_s[j], sb + 4 * k.again_index[j], 4);
      }
      colr_doubles(k.again_d, k.again_s, k.again_out, again);
      for (int j = 0; j < again; ++j) k.out[k.again_index[j]] = k.again_out[j];
    }
    std::memcpy(out + 4 * start, k.out, 4 * size_t(len));
  }
}

}  // namespace

#if KV_HAVE_AVX2
__attribute__((target("avx512f,avx512bw,avx512vl,bmi2,prefer-vector-width=512"))) static void colr_pixels_avx512_form(
    const uint8_t* d, const uint8_t* s, uint8_t* out, int n) {
  colr_pixels_body<true>(d, s, out, n);
}
__attribute__((target("avx2"))) static void colr_pixels_avx2_form(const uint8_t* d, const uint8_t* s, uint8_t* out,
                                                                  int n) {
  colr_pixels_body<false>(d, s, out, n);
}
static void colr_pixels_base_form(const uint8_t* d, const uint8_t* s, uint8_t* out, int n) {
  colr_pixels_body<false>(d, s, out, n);
}
void colr_pixels(const uint8_t* d, const uint8_t* s, uint8_t* out, int n) {
  static void (*const form)(const uint8_t*, const uint8_t*, uint8_t*, int) =
      kv_cpu_has_avx512() ? colr_pixels_avx512_form : kv_cpu_has_avx2() ? colr_pixels_avx2_form : colr_pixels_base_form;
  form(d, s, out, n);
}
#else
void colr_pixels(const uint8_t* d, const uint8_t* s, uint8_t* out, int n) { colr_pixels_body<false>(d, s, out, n); }
#endif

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
