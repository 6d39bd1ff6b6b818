// The supersampled blit's AVX-512 form (blit_kernels_forms.h), reached only
// where avx512_form_runs(): it needs the byte permutes (VBMI) besides F and BW.
//
// Sixteen sub-samples a vector. The AVX2 form gathers four 32-bit words a
// sample and multiplies every neighbour by its 32-bit weight; this one
// gathers the two neighbours of a source row as one 64-bit word (bytes 0 … 5:
// the pixel and its right neighbour), spreads each channel's pair into the
// two 16-bit halves of a lane, and interpolates in two steps that give the
// plain form's integer exactly:
//   h0 = (255 − fx)·p00 + fx·p10,  h1 = (255 − fx)·p01 + fx·p11   (vpmaddwd)
//   v  = ((255 − fy)·h0 + fy·h1) >> 16
// since w0·p00 + w1·p10 + w2·p01 + w3·p11 = (255 − fy)·h0 + fy·h1 with the
// weights of blit_kernels.h. The 64-bit word reaches two bytes past the right
// neighbour: the caller keeps the pixel at least two from the level's right
// edge (so the word ends inside its row). The weights are looked up with byte
// permutes in a copy of the table as bytes (they lie in 0 … 255), the pixels
// with gathers.
#include <cstdint>

#ifdef __x86_64__
#include <immintrin.h>
#endif

#include "base/cpu_targets.h"
#include "view/blit_kernels_forms.h"

namespace paint::blit_forms {

#ifdef KV_HAVE_AVX2
bool avx512_form_runs() {
  static const bool yes = kv_cpu_has_avx512() && __builtin_cpu_supports("avx512vbmi");
  return yes;
}

// GCC 12's AVX-512 headers seed some results from a deliberately undefined
// value, which its flow analysis takes for an uninitialised one.
#pragma GCC diagnostic push
#ifndef __clang__  // a GCC warning only
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
KV_AVX512_VBMI_BEGIN

namespace {

// vpshufb controls for each 64-bit word (bytes B0 G0 R0 B1 G1 R1 · ·), whose
// two 32-bit lanes take 16-bit pairs (channel c of the pixel, of its right
// neighbour): bg B and G, r R and a zero. vpshufb indexes within 128-bit
// lanes, so the odd words' indices start at 8; −1 writes a zero.
struct byte_table {
  alignas(64) int8_t b[64];
};
constexpr byte_table pair_control(int c0, int c1) {
  byte_table t{};
  for (int q = 0; q < 8; ++q) {
    const int base = 8 * (q & 1);
    const int c[2] = {c0, c1};
    for (int h = 0; h < 2; ++h) {
      int8_t* o = t.b + 8 * q + 4 * h;
      o[0] = o[1] = o[2] = o[3] = -1;
      if (c[h] >= 0) o[0] = int8_t(base + c[h]), o[2] = int8_t(base + 3 + c[h]);
    }
  }
  return t;
}
constexpr byte_table bg_pairs = pair_control(0, 1), r_pairs = pair_control(2, -1);

}  // namespace

int wide_avx512(const inside_pixels& k, uint8_t* o, int count, const int32_t* xs, const int32_t* ys) {
  const int per = 16 / k.n;  // output pixels a vector
  const int groups = count / per;
  if (groups == 0) return 0;
  const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i lane_dx = _mm512_mullo_epi32(lane, _mm512_set1_epi32(k.dxx));
  const __m512i lane_dy = _mm512_mullo_epi32(lane, _mm512_set1_epi32(k.dxy));
  const __m512i step = _mm512_set1_epi32(int32_t(k.src.step));
  const __m512i byte = _mm512_set1_epi32(255);
  // The even and the odd 32-bit lanes of two registers, in order.
  const __m512i evens = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
  const __m512i odds = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
  const __m512i bg = _mm512_load_si512(bg_pairs.b), r_only = _mm512_load_si512(r_pairs.b);
  const __m512i zero = _mm512_setzero_si512();
  const __m128i shift = _mm_cvtsi32_si128(2 * k.s);
  // Output byte 3 p + c takes channel c's byte of lane p n: byte 16 c + p n.
  alignas(64) int8_t order[64] = {};
  for (int p = 0; p < per; ++p)
    for (int c = 0; c < 3; ++c) order[3 * p + c] = int8_t(16 * c + p * k.n);
  const __m512i interleave = _mm512_load_si512(order);
  const __mmask64 store_mask = (__mmask64(1) << (3 * per)) - 1;
  const uint8_t* top = k.src.top;
  const uint8_t* below = k.src.top + k.src.step;
  // The table as bytes, 64 a register.
  __m512i table[4];
  for (int q = 0; q < 4; ++q) {
    auto bytes = [&](int i) { return _mm512_cvtepi32_epi8(_mm512_loadu_si512(k.weights + 64 * q + 16 * i)); };
    __m512i t = _mm512_zextsi128_si512(bytes(0));
    t = _mm512_inserti32x4(t, bytes(1), 1);
    t = _mm512_inserti32x4(t, bytes(2), 2);
    table[q] = _mm512_inserti32x4(t, bytes(3), 3);
  }
  // Channel c's pairs (p(i), p(i + 1)) of the sixteen samples from the
  // source row's two gathers (samples 0 … 7, 8 … 15).
  auto pairs = [&](__m512i lo, __m512i hi, __m512i out[3]) {
    const __m512i a = _mm512_shuffle_epi8(lo, bg), b = _mm512_shuffle_epi8(hi, bg);
    out[0] = _mm512_permutex2var_epi32(a, evens, b);
    if (channels == 3) {
      out[1] = _mm512_permutex2var_epi32(a, odds, b);
      out[2] = _mm512_permutex2var_epi32(_mm512_shuffle_epi8(lo, r_only), evens, _mm512_shuffle_epi8(hi, r_only));
    }
  };
  // The lines asked for ahead, one a pixel of the group (lane p of eight):
  // its first sub-sample moved by the ahead's offset and held to the level,
  // in the source row below it. Asked here, a group before its pixels are
  // summed, they stay in step with the walk instead of a whole row at once.
  const __m256i pixel = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i pixel_dx = _mm256_mullo_epi32(pixel, _mm256_set1_epi32(k.n * k.dxx));
  const __m256i pixel_dy = _mm256_mullo_epi32(pixel, _mm256_set1_epi32(k.n * k.dxy));
  const __m256i zero8 = _mm256_setzero_si256();
  const __m256i last_x = _mm256_set1_epi32(k.width - 1), last_y = _mm256_set1_epi32(k.height - 2);
  const __m512i step64 = _mm512_set1_epi64(k.src.step);
  auto ask = [&](int32_t bx, int32_t by, const inside_pixels::ahead& a, bool far) {
    const __m256i px = _mm256_add_epi32(_mm256_set1_epi32(int32_t(uint32_t(bx) + uint32_t(a.dx))), pixel_dx);
    const __m256i py = _mm256_add_epi32(_mm256_set1_epi32(int32_t(uint32_t(by) + uint32_t(a.dy))), pixel_dy);
    const __m256i ix = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(px, 16), zero8), last_x);
    const __m256i iy = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(py, 16), zero8), last_y);
    const __m512i at = _mm512_add_epi64(_mm512_mul_epi32(_mm512_cvtepi32_epi64(iy), step64),
                                        _mm512_cvtepi32_epi64(_mm256_add_epi32(ix, _mm256_add_epi32(ix, ix))));
    alignas(64) int64_t offsets[8];
    _mm512_store_si512(offsets, at);
    for (int p = 0; p < per; ++p) far ? ask_line_far(below + offsets[p]) : ask_line(below + offsets[p]);
  };
  for (int g = 0; g < groups; ++g, o += 3 * per) {
    if (k.near.on || k.far.on) {
      const int32_t bx = int32_t(xs[0] + int64_t(16) * g * k.dxx), by = int32_t(ys[0] + int64_t(16) * g * k.dxy);
      if (k.near.on) ask(bx, by, k.near, false);
      if (k.far.on) ask(bx, by, k.far, true);
    }
    __m512i sum[3] = {_mm512_setzero_si512(), _mm512_setzero_si512(), _mm512_setzero_si512()};
    for (int r = 0; r < k.n; ++r) {
      const int32_t bx = int32_t(xs[r] + int64_t(16) * g * k.dxx), by = int32_t(ys[r] + int64_t(16) * g * k.dxy);
      const __m512i sx = _mm512_add_epi32(_mm512_set1_epi32(bx), lane_dx);
      const __m512i sy = _mm512_add_epi32(_mm512_set1_epi32(by), lane_dy);
      // Bytes 0 … 15 the x fractions' weights, 16 … 31 the y fractions'.
      const __m512i at_f = _mm512_inserti32x4(_mm512_zextsi128_si512(_mm512_cvtepi32_epi8(_mm512_srli_epi32(sx, 8))),
                                              _mm512_cvtepi32_epi8(_mm512_srli_epi32(sy, 8)), 1);
      const __m512i f = _mm512_mask_blend_epi8(_mm512_movepi8_mask(at_f),
                                               _mm512_permutex2var_epi8(table[0], at_f, table[1]),
                                               _mm512_permutex2var_epi8(table[2], at_f, table[3]));
      const __m512i fx = _mm512_cvtepu8_epi32(_mm512_castsi512_si128(f));
      const __m512i fy = _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(f, 1));
      const __m512i ix = _mm512_srai_epi32(sx, 16), iy = _mm512_srai_epi32(sy, 16);
      const __m512i at = _mm512_add_epi32(_mm512_mullo_epi32(iy, step), _mm512_add_epi32(ix, _mm512_add_epi32(ix, ix)));
      const __m256i at_lo = _mm512_castsi512_si256(at), at_hi = _mm512_extracti64x4_epi64(at, 1);
      __m512i pa[3], pb[3];
      pairs(_mm512_i32gather_epi64(at_lo, top, 1), _mm512_i32gather_epi64(at_hi, top, 1), pa);
      pairs(_mm512_i32gather_epi64(at_lo, below, 1), _mm512_i32gather_epi64(at_hi, below, 1), pb);
      // (255 − fx) in the low half of each lane, fx in the high one.
      const __m512i wx = _mm512_or_si512(_mm512_sub_epi32(byte, fx), _mm512_slli_epi32(fx, 16));
      const __m512i gy = _mm512_sub_epi32(byte, fy);
      for (int ch = 0; ch < channels; ++ch) {
        const __m512i h0 = _mm512_madd_epi16(pa[ch], wx), h1 = _mm512_madd_epi16(pb[ch], wx);
        const __m512i v = _mm512_add_epi32(_mm512_mullo_epi32(h0, gy), _mm512_mullo_epi32(h1, fy));
        sum[ch] = _mm512_add_epi32(sum[ch], _mm512_srli_epi32(v, 16));
      }
    }
    // Each pixel's n lanes added into its first (lane p n), shifted, made
    // bytes; the bytes of the three channels then go to B, G, R of each pixel
    // by one byte permute and one masked store (what put_lane_sums writes).
    __m128i bytes[3];
    for (int ch = 0; ch < channels; ++ch) {
      __m512i t = sum[ch];
      t = _mm512_add_epi32(t, _mm512_alignr_epi32(zero, t, 1));
      if (k.n >= 4) t = _mm512_add_epi32(t, _mm512_alignr_epi32(zero, t, 2));
      if (k.n >= 8) t = _mm512_add_epi32(t, _mm512_alignr_epi32(zero, t, 4));
      bytes[ch] = _mm512_cvtepi32_epi8(_mm512_srl_epi32(t, shift));
    }
    if (channels == 1) bytes[1] = bytes[2] = bytes[0];
    const __m512i all =
        _mm512_inserti32x4(_mm512_inserti32x4(_mm512_castsi128_si512(bytes[0]), bytes[1], 1), bytes[2], 2);
    _mm512_mask_storeu_epi8(o, store_mask, _mm512_permutexvar_epi8(interleave, all));
  }
  return groups * per;
}

KV_AVX512_VBMI_END
#pragma GCC diagnostic pop
#endif

}  // namespace paint::blit_forms
