#include "view/blit_kernels.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "base/cpu_targets.h"
#include "base/math/truncate.h"
#include "raster/pixel_format.h"
#include "view/blit_kernels_forms.h"

namespace paint {

namespace {

using blit_forms::ask_line;
using blit_forms::ask_line_far;
using blit_forms::channels;
using blit_forms::inside_pixels;
using blit_forms::put;
using blit_forms::rows_of;

// The output rectangle clipped to the buffer, and how many columns and rows
// the clip skipped at the start.
struct clipped {
  int x0, y0, x1, y1;
  int skip_x, skip_y;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};

clipped clip(const blit_target& out) {
  clipped c{};
  if (!out.buffer || !out.buffer->bits) return {0, 0, 0, 0, 0, 0};
  c.x0 = std::max(out.x0, 0);
  c.y0 = std::max(out.y0, 0);
  c.x1 = int(std::min<int64_t>(int64_t(out.x0) + out.width, out.buffer->width));
  c.y1 = int(std::min<int64_t>(int64_t(out.y0) + out.height, out.buffer->height));
  c.skip_x = c.x0 - out.x0;
  c.skip_y = c.y0 - out.y0;
  return c;
}

// 16.16 positions move with 32-bit wrap-around: a + b·k modulo 2^32.
inline int32_t wrap_add(int32_t a, int32_t b, int64_t k = 1) {
  return int32_t(uint32_t(a) + uint32_t(b) * uint32_t(uint64_t(k)));
}

inline void put_outside(uint8_t* o, const blit_target& out) {
  const int v[3] = {out.outside[0], out.outside[1], out.outside[2]};
  put(o, v);
}

inline int mask_at(const blit_tint& t, int x, int y) {
  if (x < 0 || y < 0 || x >= t.mask_width || y >= t.mask_height) return 0;
  return t.mask[std::ptrdiff_t(y) * t.mask_stride + x];
}

// Copy kernels: c ← (256c + ((t − c)·m) / 2) / 256, divisions toward zero.
inline void tint_copy(uint8_t* o, const blit_tint& t, int i, int j) {
  const int m = mask_at(t, (i * t.factor) >> t.shift, (j * t.factor) >> t.shift);
  for (int c = 0; c < 3; ++c) o[c] = uint8_t((o[c] * 256 + ((t.colour[c] - o[c]) * m) / 2) / 256);
}

// Interpolating kernels: the halved mask bytes at (p, q) … (p + 1, q + 1) weighted
// like the sample, mt = (Σ w·(m >> 1)) >> 16; c ← (256c + (t − c)·mt) / 256.
inline void tint_weighted(uint8_t* o, const blit_tint& t, int i, int j, const int w[4]) {
  const int p = (i * t.factor) >> t.shift, q = (j * t.factor) >> t.shift;
  const int mt = (w[0] * (mask_at(t, p, q) >> 1) + w[1] * (mask_at(t, p + 1, q) >> 1) +
                  w[2] * (mask_at(t, p, q + 1) >> 1) + w[3] * (mask_at(t, p + 1, q + 1) >> 1)) >>
                 16;
  for (int c = 0; c < 3; ++c) o[c] = uint8_t((o[c] * 256 + (t.colour[c] - o[c]) * mt) / 256);
}

inline bool inside(int32_t sx, int32_t sy, int width, int height) {
  return uint32_t(sx >> 16) < uint32_t(width - 1) && uint32_t(sy >> 16) < uint32_t(height - 1);
}

// The four weights of a sample from its two fractions.
inline void weights_of(int fx, int fy, int w[4]) {
  w[0] = (255 - fx) * (255 - fy);
  w[1] = fx * (255 - fy);
  w[2] = (255 - fx) * fy;
  w[3] = fx * fy;
}

// Bilinear sample of a level at (i, j) with its weights, per channel.
inline void level_sample(const c_dib24_base& level, int i, int j, const int w[4], int* v) {
  const uint8_t* p00 = level.get_ptr(i, j);
  const uint8_t* p01 = level.get_ptr(i, j + 1);
  for (int c = 0; c < channels; ++c)
    v[c] = (w[0] * p00[c] + w[1] * p00[3 + c] + w[2] * p01[c] + w[3] * p01[3 + c]) >> 16;
}

// The colour words of a surface pixel in B, G, R order (the grey word alone).
inline int word(const be_pixel& p, int c) { return c == 0 ? p.b : c == 1 ? p.g : p.r; }

// Walks the clipped rectangle: pixel(output byte pointer, sx, sy) per output pixel.
template <class Pixel>
void walk_rect(const blit_target& out, const blit_walk& walk, Pixel pixel) {
  const clipped c = clip(out);
  if (c.empty()) return;
  int32_t row_x = wrap_add(wrap_add(walk.sx, walk.dxx, c.skip_x), walk.dyx, c.skip_y);
  int32_t row_y = wrap_add(wrap_add(walk.sy, walk.dxy, c.skip_x), walk.dyy, c.skip_y);
  for (int y = c.y0; y < c.y1; ++y, row_x = wrap_add(row_x, walk.dyx), row_y = wrap_add(row_y, walk.dyy)) {
    int32_t sx = row_x, sy = row_y;
    uint8_t* o = out.buffer->get_ptr(c.x0, y);
    for (int x = c.x0; x < c.x1; ++x, o += 3, sx = wrap_add(sx, walk.dxx), sy = wrap_add(sy, walk.dxy))
      pixel(o, sx, sy);
  }
}

}  // namespace

blit_walk blit_steps(double angle, double step, double d, bool mirror_h, bool mirror_v) {
  constexpr double half_pi = 1.5707963267948966;
  blit_walk w;
  w.dxx = trunc_to_int(std::cos(angle) * step * 65536.0 / d);
  w.dxy = trunc_to_int(std::sin(angle) * step * 65536.0 / d);
  w.dyx = trunc_to_int(std::cos(angle + half_pi) * step * 65536.0 / d);
  w.dyy = trunc_to_int(std::sin(angle + half_pi) * step * 65536.0 / d);
  // Negation in 32-bit wrap-around: the saturated minimum stays itself.
  if (mirror_h) w.dxx = wrap_add(0, w.dxx, -1), w.dxy = wrap_add(0, w.dxy, -1);
  if (mirror_v) w.dyx = wrap_add(0, w.dyx, -1), w.dyy = wrap_add(0, w.dyy, -1);
  return w;
}

void blt_copy_1to1_plain(const blit_target& out, const c_dib24_base& level, int ix, int iy, int step_x, int step_y,
                         const blit_tint& tint) {
  const clipped c = clip(out);
  if (c.empty() || !level.bits) return;
  for (int y = c.y0; y < c.y1; ++y) {
    const int64_t j = iy + int64_t(y - out.y0) * step_y;
    uint8_t* o = out.buffer->get_ptr(c.x0, y);
    for (int x = c.x0; x < c.x1; ++x, o += 3) {
      const int64_t i = ix + int64_t(x - out.x0) * step_x;
      if (i < 0 || i >= level.width - 1 || j < 0 || j >= level.height - 1) {
        put_outside(o, out);
        continue;
      }
      const uint8_t* s = level.get_ptr(int(i), int(j));
      o[0] = s[0], o[1] = s[1], o[2] = s[2];  // a grey level's bytes are equal already
      if (tint.mask) tint_copy(o, tint, int(i), int(j));
    }
  }
}

void blt_rot_nearest_plain(const blit_target& out, const c_dib24_base& level, const blit_walk& walk,
                           const blit_tint& tint) {
  if (!level.bits) return;
  walk_rect(out, walk, [&](uint8_t* o, int32_t sx, int32_t sy) {
    if (!inside(sx, sy, level.width, level.height)) return put_outside(o, out);
    const uint8_t* s = level.get_ptr(sx >> 16, sy >> 16);
    o[0] = s[0], o[1] = s[1], o[2] = s[2];
    if (tint.mask) tint_copy(o, tint, sx >> 16, sy >> 16);
  });
}

void blt_rot_bilinear_plain(const blit_target& out, const c_dib24_base& level, const blit_walk& walk,
                            const int32_t weights[256], const blit_tint& tint) {
  if (!level.bits) return;
  walk_rect(out, walk, [&](uint8_t* o, int32_t sx, int32_t sy) {
    if (!inside(sx, sy, level.width, level.height)) return put_outside(o, out);
    const int i = sx >> 16, j = sy >> 16;
    int w[4], v[3];
    weights_of(weights[(sx >> 8) & 255], weights[(sy >> 8) & 255], w);
    level_sample(level, i, j, w, v);
    put(o, v);
    if (tint.mask) tint_weighted(o, tint, i, j, w);
  });
}

void blt_rot_supersampled_plain(const blit_target& out, const c_dib24_base& level, const blit_walk& walk, int n,
                                const int32_t weights[256], const blit_tint& tint) {
  const int s = n == 8 ? 3 : n == 4 ? 2 : 1;
  n = 1 << s;
  const clipped c = clip(out);
  if (c.empty() || !level.bits) return;
  const int w_out = c.x1 - c.x0;
  std::vector<int> sums(size_t(w_out) * channels);
  std::vector<int32_t> last(size_t(w_out) * 2);  // the last sub-sample's position
  std::vector<uint8_t> last_inside(static_cast<size_t>(w_out));
  for (int y = c.y0; y < c.y1; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int r = 0; r < n; ++r) {
      const int64_t sub_row = int64_t(n) * (y - out.y0) + r, sub_col = int64_t(n) * c.skip_x;
      int32_t sx = wrap_add(wrap_add(walk.sx, walk.dyx, sub_row), walk.dxx, sub_col);
      int32_t sy = wrap_add(wrap_add(walk.sy, walk.dyy, sub_row), walk.dxy, sub_col);
      for (int k = 0; k < n * w_out; ++k, sx = wrap_add(sx, walk.dxx), sy = wrap_add(sy, walk.dxy)) {
        int* sum = &sums[size_t(k >> s) * channels];
        const bool last_sample = r == n - 1 && (k & (n - 1)) == n - 1;
        if (!inside(sx, sy, level.width, level.height)) {
          for (int ch = 0; ch < channels; ++ch) sum[ch] += out.outside[ch];
          if (last_sample) last_inside[size_t(k >> s)] = 0;
          continue;
        }
        int w[4], v[3];
        weights_of(weights[(sx >> 8) & 255], weights[(sy >> 8) & 255], w);
        level_sample(level, sx >> 16, sy >> 16, w, v);
        for (int ch = 0; ch < channels; ++ch) sum[ch] += v[ch];
        if (last_sample) {
          last_inside[size_t(k >> s)] = 1;
          last[size_t(k >> s) * 2] = sx, last[size_t(k >> s) * 2 + 1] = sy;
        }
      }
    }
    uint8_t* o = out.buffer->get_ptr(c.x0, y);
    for (int x = 0; x < w_out; ++x, o += 3) {
      int v[3];
      for (int ch = 0; ch < channels; ++ch) v[ch] = sums[size_t(x) * channels + ch] >> (2 * s);
      put(o, v);
      if (tint.mask && last_inside[size_t(x)]) {
        const int32_t lx = last[size_t(x) * 2], ly = last[size_t(x) * 2 + 1];
        int w[4];
        weights_of(weights[(lx >> 8) & 255], weights[(ly >> 8) & 255], w);
        tint_weighted(o, tint, lx >> 16, ly >> 16, w);
      }
    }
  }
}

// --- the faster forms ------------------------------------------------------------

namespace {

inline int64_t floor_div(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Narrows [k0, k1) to the k for which 0 ≤ s + k·d < hi.
inline void axis_run(int64_t s, int64_t d, int64_t hi, int64_t& k0, int64_t& k1) {
  if (d == 0) {
    if (s < 0 || s >= hi) k1 = k0;
  } else if (d > 0) {
    k0 = std::max(k0, -floor_div(s, d));  // ⌈−s / d⌉
    k1 = std::min(k1, floor_div(hi - 1 - s, d) + 1);
  } else {
    k0 = std::max(k0, -floor_div(hi - 1 - s, -d));  // ⌈(s − hi + 1) / −d⌉
    k1 = std::min(k1, floor_div(s, -d) + 1);
  }
}

// The run [first, last) of a row of n positions (sx, sy) + k·(dx, dy) that
// lies inside a source of w × h, as the plain kernels' test decides it. False
// when the row's 32-bit positions would wrap (then the test is not a run).
inline bool inside_run(int32_t sx, int32_t sy, int32_t dx, int32_t dy, int n, int w, int h, int& first, int& last) {
  const int64_t ex = sx + int64_t(dx) * (n - 1), ey = sy + int64_t(dy) * (n - 1);
  constexpr int64_t lo = INT32_MIN, hi = INT32_MAX;
  if (ex < lo || ex > hi || ey < lo || ey > hi) return false;
  int64_t k0 = 0, k1 = n;
  axis_run(sx, dx, int64_t(w - 1) << 16, k0, k1);
  axis_run(sy, dy, int64_t(h - 1) << 16, k0, k1);
  first = int(std::min<int64_t>(k0, n));
  last = int(std::clamp<int64_t>(k1, first, n));
  return true;
}

// The pixels of a run one by one.
template <class Pixel>
struct each_pixel {
  Pixel& pixel;
  void operator()(uint8_t* o, int n, int32_t x, int32_t y, int32_t dx, int32_t dy) const {
    for (int k = 0; k < n; ++k, o += 3, x = wrap_add(x, dx), y = wrap_add(y, dy)) pixel(o, x, y);
  }
};

// One output row of a walk: run(o, count, x, y, dx, dy) over the positions
// inside w × h, outside(o) for the others, in the plain kernels' order of
// pixels; pixel(o, sx, sy) where a row's positions wrap.
template <class Pixel, class Run>
inline void row_runs(const blit_target& out, uint8_t* o, int n, int32_t sx, int32_t sy, int32_t dx, int32_t dy,
                     int w, int h, Pixel& pixel, Run& run) {
  int first, last;
  if (!inside_run(sx, sy, dx, dy, n, w, h, first, last)) {
    for (int k = 0; k < n; ++k, o += 3, sx = wrap_add(sx, dx), sy = wrap_add(sy, dy))
      inside(sx, sy, w, h) ? pixel(o, sx, sy) : put_outside(o, out);
    return;
  }
  for (int k = 0; k < first; ++k) put_outside(o + 3 * k, out);
  if (last > first)
    run(o + 3 * first, last - first, int32_t(sx + int64_t(dx) * first), int32_t(sy + int64_t(dy) * first), dx, dy);
  for (int k = last; k < n; ++k) put_outside(o + 3 * k, out);
}

// walk_rect over the row runs.
template <class Pixel, class Run>
void walk_rect_runs(const blit_target& out, const blit_walk& walk, int w, int h, Pixel pixel, Run run) {
  const clipped c = clip(out);
  if (c.empty()) return;
  int32_t row_x = wrap_add(wrap_add(walk.sx, walk.dxx, c.skip_x), walk.dyx, c.skip_y);
  int32_t row_y = wrap_add(wrap_add(walk.sy, walk.dxy, c.skip_x), walk.dyy, c.skip_y);
  for (int y = c.y0; y < c.y1; ++y, row_x = wrap_add(row_x, walk.dyx), row_y = wrap_add(row_y, walk.dyy))
    row_runs(out, out.buffer->get_ptr(c.x0, y), c.x1 - c.x0, row_x, row_y, walk.dxx, walk.dxy, w, h, pixel, run);
}

template <class Pixel>
void walk_rect_runs(const blit_target& out, const blit_walk& walk, int w, int h, Pixel pixel) {
  walk_rect_runs(out, walk, w, h, pixel, each_pixel<Pixel>{pixel});
}


}  // namespace

void blt_copy_1to1(const blit_target& out, const c_dib24_base& level, int ix, int iy, int step_x, int step_y,
                   const blit_tint& tint) {
  const clipped c = clip(out);
  if (c.empty() || !level.bits) return;
  const rows_of src(level);
  const int n = c.x1 - c.x0;
  for (int y = c.y0; y < c.y1; ++y) {
    const int64_t j = iy + int64_t(y - out.y0) * step_y;
    uint8_t* o = out.buffer->get_ptr(c.x0, y);
    // Source columns ix + (x − x0)·step_x for the n columns; those in [0, W − 1).
    const int64_t i0 = ix + int64_t(c.x0 - out.x0) * step_x;
    int64_t k0 = 0, k1 = n;
    if (j < 0 || j >= level.height - 1) k1 = 0;
    axis_run(i0, step_x, level.width - 1, k0, k1);
    k0 = std::min<int64_t>(k0, n);
    k1 = std::clamp<int64_t>(k1, k0, n);
    for (int64_t k = 0; k < k0; ++k) put_outside(o + 3 * k, out);
    if (k1 > k0) {
      const uint8_t* s = src.at(int(i0 + k0 * step_x), int(j));
      if (step_x == 1) {
        std::memcpy(o + 3 * k0, s, size_t(3 * (k1 - k0)));
      } else {
        for (int64_t k = k0; k < k1; ++k, s += 3 * step_x) o[3 * k] = s[0], o[3 * k + 1] = s[1], o[3 * k + 2] = s[2];
      }
    }
    for (int64_t k = k1; k < n; ++k) put_outside(o + 3 * k, out);
    if (tint.mask)
      for (int64_t k = k0; k < k1; ++k) tint_copy(o + 3 * k, tint, int(i0 + k * step_x), int(j));
  }
}

void blt_rot_nearest(const blit_target& out, const c_dib24_base& level, const blit_walk& walk,
                     const blit_tint& tint) {
  if (!level.bits) return;
  const rows_of src(level);
  auto pixel = [&](uint8_t* o, int32_t sx, int32_t sy) {
    const uint8_t* s = src.at(sx >> 16, sy >> 16);
    o[0] = s[0], o[1] = s[1], o[2] = s[2];
    if (tint.mask) tint_copy(o, tint, sx >> 16, sy >> 16);
  };
  if (tint.mask) return walk_rect_runs(out, walk, level.width, level.height, pixel);
  // Untinted runs move four bytes a pixel: a source pixel inside has its right
  // neighbour in the same row, and the fourth byte written is the next output
  // pixel's, written over next; the run's last pixel moves three.
  walk_rect_runs(out, walk, level.width, level.height, pixel,
                 [&](uint8_t* o, int n, int32_t x, int32_t y, int32_t dx, int32_t dy) {
                   for (; n > 1; --n, o += 3, x = wrap_add(x, dx), y = wrap_add(y, dy)) {
                     uint32_t v;
                     std::memcpy(&v, src.at(x >> 16, y >> 16), 4);
                     std::memcpy(o, &v, 4);
                   }
                   const uint8_t* s = src.at(x >> 16, y >> 16);
                   o[0] = s[0], o[1] = s[1], o[2] = s[2];
                 });
}

void blt_rot_bilinear(const blit_target& out, const c_dib24_base& level, const blit_walk& walk,
                      const int32_t weights[256], const blit_tint& tint) {
  if (!level.bits) return;
  const rows_of src(level);
  walk_rect_runs(out, walk, level.width, level.height, [&](uint8_t* o, int32_t sx, int32_t sy) {
    const int i = sx >> 16, j = sy >> 16;
    int w[4], v[3];
    weights_of(weights[(sx >> 8) & 255], weights[(sy >> 8) & 255], w);
    const uint8_t* p00 = src.at(i, j);
    const uint8_t* p01 = p00 + src.step;
    for (int c = 0; c < channels; ++c)
      v[c] = (w[0] * p00[c] + w[1] * p00[3 + c] + w[2] * p01[c] + w[3] * p01[3 + c]) >> 16;
    put(o, v);
    if (tint.mask) tint_weighted(o, tint, i, j, w);
  });
}

void blit_forms::inside_pixels::scalar(uint8_t* o, int count, const int32_t* xs, const int32_t* ys) const {
  for (int x = 0; x < count; ++x, o += 3) {
    int sum[3] = {0, 0, 0};
    for (int r = 0; r < n; ++r) {
      int32_t sx = int32_t(xs[r] + int64_t(n) * x * dxx), sy = int32_t(ys[r] + int64_t(n) * x * dxy);
      for (int q = 0; q < n; ++q, sx = wrap_add(sx, dxx), sy = wrap_add(sy, dxy)) {
        int w[4];
        weights_of(weights[(sx >> 8) & 255], weights[(sy >> 8) & 255], w);
        const uint8_t* p00 = src.at(sx >> 16, sy >> 16);
        const uint8_t* p01 = p00 + src.step;
        for (int ch = 0; ch < channels; ++ch)
          sum[ch] += (w[0] * p00[ch] + w[1] * p00[3 + ch] + w[2] * p01[ch] + w[3] * p01[3 + ch]) >> 16;
      }
    }
    int v[3];
    for (int ch = 0; ch < channels; ++ch) v[ch] = sum[ch] >> (2 * s);
    put(o, v);
  }
}

bool blit_forms::inside_pixels::asks_ahead() {
#ifdef KV_HAVE_AVX2
  return blit_forms::avx512_form_runs();
#else
  return false;
#endif
}

int blit_forms::inside_pixels::wide(uint8_t* o, int count, const int32_t* xs, const int32_t* ys) const {
#ifdef KV_HAVE_AVX2
  if (blit_forms::avx512_form_runs()) return blit_forms::wide_avx512(*this, o, count, xs, ys);
  if (kv_cpu_has_avx2()) return wide_avx2(*this, o, count, xs, ys);
#endif
  (void)o, (void)count, (void)xs, (void)ys;
  return 0;
}

void blt_rot_supersampled(const blit_target& out, const c_dib24_base& level, const blit_walk& walk, int n,
                          const int32_t weights[256], const blit_tint& tint) {
  const int s = n == 8 ? 3 : n == 4 ? 2 : 1;
  n = 1 << s;
  const clipped c = clip(out);
  if (c.empty() || !level.bits) return;
  const rows_of src(level);
  const int w_out = c.x1 - c.x0;
  // The gathers address the level by 32-bit byte offsets from its top row.
  const bool offsets_fit = std::abs(int64_t(src.step)) * level.height + 3 * int64_t(level.width) < INT32_MAX;
  inside_pixels inner{src, weights, n, s, walk.dxx, walk.dxy};
  inner.width = level.width, inner.height = level.height;
  const bool kernel_asks = offsets_fit && inside_pixels::asks_ahead();
  // The sub-rows of one output row: their starts at the first output column.
  int32_t row_x[8], row_y[8];
  // The source rows a row's walk crosses are asked for ahead of it, twice: a
  // few rows ahead into the first-level cache, so that they arrive while the
  // rows between are summed (a rotated walk meets a new source row at nearly
  // every sample, an order the processor does not foresee), and further ahead
  // into the second-level cache, so that the near requests find them there
  // instead of waiting for memory. The near ones alone leave the walk waiting
  // on lines that many of the processor's requests cannot cover.
  const int ahead = 3, far_ahead = 24;
  // The sub-sample grid of the whole rectangle is a parallelogram, and each
  // coordinate, affine in (column, row), is extreme at its corners. Taken in
  // 64 bits from the first sub-sample: when all four corners fit 32 bits, no
  // position wraps and the corners bound every one. Then, when they all lie
  // where the vector forms may read, so does every sub-sample; when they all
  // lie beyond one edge of the level, every sub-sample is outside and each
  // pixel is the outside colour (n² of it summed and shifted back), untinted.
  // Most rectangles of a view are one or the other, and skip the rows' tests.
  enum class cover { some, all, none } whole = cover::some;
  {
    const int32_t gx = wrap_add(wrap_add(walk.sx, walk.dyx, int64_t(n) * c.skip_y), walk.dxx, int64_t(n) * c.skip_x);
    const int32_t gy = wrap_add(wrap_add(walk.sy, walk.dyy, int64_t(n) * c.skip_y), walk.dxy, int64_t(n) * c.skip_x);
    const int64_t last_k = int64_t(n) * w_out - 1, last_m = int64_t(n) * (c.y1 - c.y0) - 1;
    const int64_t wide_x = (int64_t(level.width) - 2) << 16, wide_y = (int64_t(level.height) - 1) << 16;
    const int64_t in_x = (int64_t(level.width) - 1) << 16;
    bool all_in = true, fits = true, left = true, right = true, above = true, below = true;
    for (const int64_t k : {int64_t(0), last_k})
      for (const int64_t m : {int64_t(0), last_m}) {
        const int64_t x = gx + k * walk.dxx + m * walk.dyx, y = gy + k * walk.dxy + m * walk.dyy;
        all_in &= x >= 0 && x < wide_x && y >= 0 && y < wide_y;
        fits &= x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX;
        left &= x < 0, right &= x >= in_x, above &= y < 0, below &= y >= wide_y;
      }
    if (all_in && fits)
      whole = cover::all;
    else if (fits && (left || right || above || below))
      whole = cover::none;
  }
  if (whole == cover::none) {
    for (int y = c.y0; y < c.y1; ++y) {
      uint8_t* o = out.buffer->get_ptr(c.x0, y);
      for (int x = 0; x < w_out; ++x) put_outside(o + 3 * x, out);
    }
    return;
  }
  auto ask_row = [&](int y, bool far) {
    const int64_t sub_row = int64_t(n) * (y - out.y0), sub_col = int64_t(n) * c.skip_x;
    int32_t sx = wrap_add(wrap_add(walk.sx, walk.dyx, sub_row), walk.dxx, sub_col);
    int32_t sy = wrap_add(wrap_add(walk.sy, walk.dyy, sub_row), walk.dxy, sub_col);
    for (int x = 0; x < w_out; ++x, sx = wrap_add(sx, walk.dxx, n), sy = wrap_add(sy, walk.dxy, n))
      if (inside(sx, sy, level.width, level.height)) {
        const uint8_t* p = src.at(sx >> 16, sy >> 16);
        if (far) {
          ask_line_far(p);
          ask_line_far(p + src.step);
        } else {
          ask_line(p);
          ask_line(p + src.step);
        }
      }
  };
  for (int y = c.y0; y < c.y1; ++y) {
    for (int r = 0; r < n; ++r) {
      const int64_t sub_row = int64_t(n) * (y - out.y0) + r, sub_col = int64_t(n) * c.skip_x;
      row_x[r] = wrap_add(wrap_add(walk.sx, walk.dyx, sub_row), walk.dxx, sub_col);
      row_y[r] = wrap_add(wrap_add(walk.sy, walk.dyy, sub_row), walk.dxy, sub_col);
    }
    // Rows whose pixels all go to the vector form that asks itself ask
    // nothing more.
    const bool asked = kernel_asks && whole == cover::all;
    inner.near.on = asked && y + ahead < c.y1;
    inner.far.on = asked && y + far_ahead < c.y1;
    inner.near.dx = int32_t(uint32_t(walk.dyx) * uint32_t(n * ahead));
    inner.near.dy = int32_t(uint32_t(walk.dyy) * uint32_t(n * ahead));
    inner.far.dx = int32_t(uint32_t(walk.dyx) * uint32_t(n * far_ahead));
    inner.far.dy = int32_t(uint32_t(walk.dyy) * uint32_t(n * far_ahead));
    if (!asked && y + ahead < c.y1) ask_row(y + ahead, false);
    if (!asked && y + far_ahead < c.y1) ask_row(y + far_ahead, true);
    uint8_t* row_out = out.buffer->get_ptr(c.x0, y);
    // Output columns [xa, xb): every sub-sample inside the level and off its
    // last inside column (inside_pixels' promise), no position of the row
    // wrapping.
    int xa = 0, xb = w_out;
    // Output columns before out_left and from out_right on: every sub-sample
    // outside the level, so the pixel is the outside colour (n² of it summed
    // and shifted back) and untinted.
    int out_left = 0, out_right = w_out;
    bool runs = true;
    int lo = n * w_out, hi = 0;  // the sub-sample columns inside in some sub-row
    if (whole == cover::all) lo = 0, hi = n * w_out;
    for (int r = 0; r < n && runs && whole == cover::some; ++r) {
      int first, last;
      runs = inside_run(row_x[r], row_y[r], walk.dxx, walk.dxy, n * w_out, level.width, level.height, first, last);
      if (runs && first < last) lo = std::min(lo, first), hi = std::max(hi, last);
      if (runs && xa < xb) {
        runs = inside_run(row_x[r], row_y[r], walk.dxx, walk.dxy, n * w_out, level.width - 1, level.height, first,
                          last);
        xa = std::max(xa, (first + n - 1) / n);
        xb = std::min(xb, last / n);
      }
    }
    if (runs) {
      out_left = lo >= hi ? w_out : lo / n;
      out_right = lo >= hi ? 0 : (hi + n - 1) / n;
    } else {
      xa = xb = 0;
    }
    xb = std::max(xa, xb);

    auto checked = [&](int x) {
      uint8_t* o = row_out + 3 * x;
      int sum[3] = {0, 0, 0};
      int w[4] = {0, 0, 0, 0};
      int32_t last_x = 0, last_y = 0;
      bool last_inside = false;
      for (int r = 0; r < n; ++r) {
        int32_t sx = wrap_add(row_x[r], walk.dxx, int64_t(n) * x), sy = wrap_add(row_y[r], walk.dxy, int64_t(n) * x);
        for (int q = 0; q < n; ++q, sx = wrap_add(sx, walk.dxx), sy = wrap_add(sy, walk.dxy)) {
          if (!inside(sx, sy, level.width, level.height)) {
            for (int ch = 0; ch < channels; ++ch) sum[ch] += out.outside[ch];
            last_inside = false;
            continue;
          }
          weights_of(weights[(sx >> 8) & 255], weights[(sy >> 8) & 255], w);
          const uint8_t* p00 = src.at(sx >> 16, sy >> 16);
          const uint8_t* p01 = p00 + src.step;
          for (int ch = 0; ch < channels; ++ch)
            sum[ch] += (w[0] * p00[ch] + w[1] * p00[3 + ch] + w[2] * p01[ch] + w[3] * p01[3 + ch]) >> 16;
          last_inside = true, last_x = sx, last_y = sy;
        }
      }
      int v[3];
      for (int ch = 0; ch < channels; ++ch) v[ch] = sum[ch] >> (2 * s);
      put(o, v);
      if (tint.mask && last_inside) tint_weighted(o, tint, last_x >> 16, last_y >> 16, w);
    };
    for (int x = 0; x < xa; ++x) x < out_left ? put_outside(row_out + 3 * x, out) : checked(x);
    if (xb > xa) {
      int32_t xs[8], ys[8];
      for (int r = 0; r < n; ++r)
        xs[r] = int32_t(row_x[r] + int64_t(walk.dxx) * n * xa), ys[r] = int32_t(row_y[r] + int64_t(walk.dxy) * n * xa);
      const int done = offsets_fit ? inner.wide(row_out + 3 * xa, xb - xa, xs, ys) : 0;
      for (int r = 0; r < n; ++r)
        xs[r] = int32_t(xs[r] + int64_t(walk.dxx) * n * done), ys[r] = int32_t(ys[r] + int64_t(walk.dxy) * n * done);
      inner.scalar(row_out + 3 * (xa + done), xb - xa - done, xs, ys);
      // The tint reads the mask under each pixel's last sub-sample.
      if (tint.mask)
        for (int x = xa; x < xb; ++x) {
          const int32_t lx = int32_t(row_x[n - 1] + int64_t(walk.dxx) * (int64_t(n) * x + n - 1));
          const int32_t ly = int32_t(row_y[n - 1] + int64_t(walk.dxy) * (int64_t(n) * x + n - 1));
          int w[4];
          weights_of(weights[(lx >> 8) & 255], weights[(ly >> 8) & 255], w);
          tint_weighted(row_out + 3 * x, tint, lx >> 16, ly >> 16, w);
        }
    }
    for (int x = xb; x < w_out; ++x) x >= out_right ? put_outside(row_out + 3 * x, out) : checked(x);
  }
}

void copy_rect_streaming(c_dib24_base& to, const c_dib24_base& from, int x, int y, int w, int h) {
  if (!to.bits || !from.bits) return;
  const int x0 = std::max(x, 0), x1 = int(std::min<int64_t>({to.width, from.width, int64_t(x) + w}));
  const int y0 = std::max(y, 0), y1 = int(std::min<int64_t>({to.height, from.height, int64_t(y) + h}));
  if (x0 >= x1 || y0 >= y1) return;
  const size_t bytes = size_t(x1 - x0) * 3;
#if defined(__x86_64__)
  for (int j = y0; j < y1; ++j) {
    uint8_t* d = to.get_ptr(x0, j);
    const uint8_t* s = from.get_ptr(x0, j);
    // Up to the first 16-byte boundary of the target and after the last one
    // as usual, the rest 16 bytes a store around the cache.
    const size_t head = std::min(bytes, (16 - (reinterpret_cast<uintptr_t>(d) & 15)) & 15);
    const size_t body = (bytes - head) & ~size_t(15);
    std::memcpy(d, s, head);
    for (size_t i = head; i < head + body; i += 16)
      _mm_stream_si128(reinterpret_cast<__m128i*>(d + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
    std::memcpy(d + head + body, s + head + body, bytes - head - body);
  }
  // Stores around the cache are ordered with nothing else until fenced.
  _mm_sfence();
#else
  for (int j = y0; j < y1; ++j) std::memcpy(to.get_ptr(x0, j), from.get_ptr(x0, j), bytes);
#endif
}

void blt_surface_nearest(const blit_target& out, const be_bitmap& surface, const blit_walk& walk) {
  walk_rect(out, walk, [&](uint8_t* o, int32_t sx, int32_t sy) {
    if (!inside(sx, sy, surface.width + 2, surface.height + 2)) return put_outside(o, out);
    const be_pixel& p = surface.at((sx >> 16) - 1, (sy >> 16) - 1);
    const int a = p.a >> 8;
    int v[3];
    for (int c = 0; c < channels; ++c) v[c] = ((word(p, c) >> 8) * a + (255 - a) * 255) >> 8;
    put(o, v);
  });
}

void blt_surface_bilinear(const blit_target& out, const be_bitmap& surface, const blit_walk& walk) {
  walk_rect(out, walk, [&](uint8_t* o, int32_t sx, int32_t sy) {
    if (!inside(sx, sy, surface.width + 2, surface.height + 2)) return put_outside(o, out);
    const int i = (sx >> 16) - 1, j = (sy >> 16) - 1;
    const be_pixel* n[4] = {&surface.at(i, j), &surface.at(i + 1, j), &surface.at(i, j + 1),
                            &surface.at(i + 1, j + 1)};
    int w[4], v[3];
    weights_of((sx >> 8) & 255, (sy >> 8) & 255, w);
    for (int c = 0; c < channels; ++c) {
      int sum = 0;
      for (int k = 0; k < 4; ++k) {
        const int a = n[k]->a >> 8;
        sum += w[k] * (((255 - a) * 65280 + word(*n[k], c) * a) >> 16);
      }
      v[c] = sum >> 16;
    }
    put(o, v);
  });
}

}  // namespace paint
