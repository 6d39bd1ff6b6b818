// Internal to the blit kernels (blit_kernels.h): what blit_kernels.cpp and its
// AVX2 and AVX-512 forms (blit_kernels_avx2.cpp, blit_kernels_avx512.cpp) share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/cpu_targets.h"
#include "base/dib/dib.h"
#include "raster/pixel_format.h"

namespace paint::blit_forms {

// Channels interpolated per output pixel: B, G, R in colour, the grey alone in
// the grey edition (whose levels hold it in all three bytes).
inline constexpr int channels = pixel_format::colours;

// The interpolated values into the three bytes of an output pixel.
inline void put(uint8_t* o, const int* v) {
  o[0] = uint8_t(v[0]);
  o[1] = uint8_t(v[channels == 3 ? 1 : 0]);
  o[2] = uint8_t(v[channels == 3 ? 2 : 0]);
}

// Output pixels from the vector forms' lanes: pixel p of a group has its n
// sub-rows' sums in lanes p n … p n + n − 1, and its value is their total over
// the n × n = 2^(2 s) sub-samples.
template <int Lanes>
inline void put_lane_sums(uint8_t* o, const int32_t (&lanes)[3][Lanes], int per, int n, int s) {
  for (int p = 0; p < per; ++p) {
    int v[3];
    for (int ch = 0; ch < channels; ++ch) {
      int t = 0;
      for (int q = 0; q < n; ++q) t += lanes[ch][p * n + q];
      v[ch] = t >> (2 * s);
    }
    put(o + 3 * p, v);
  }
}

// Rows of a DIB by index from the top, without the multiplication per pixel.
struct rows_of {
  const uint8_t* top;
  std::ptrdiff_t step;  // from a row to the one below
  explicit rows_of(const c_dib24_base& d)
      : top(d.get_ptr(0, 0)), step(d.height > 1 ? d.get_ptr(0, 1) - d.get_ptr(0, 0) : 0) {}
  const uint8_t* at(int i, int j) const { return top + step * j + 3 * std::ptrdiff_t(i); }
};

// A cache line asked for into the first-level cache (ask_line) or the
// second (ask_line_far). Written so that no compiler drops it: a loop doing
// nothing but __builtin_prefetch may be removed as one without effect.
inline void ask_line(const uint8_t* p) {
#if defined(__x86_64__)
  asm volatile("prefetcht0 %0" : : "m"(*p));
#else
  __builtin_prefetch(p, 0, 3);
#endif
}
inline void ask_line_far(const uint8_t* p) {
#if defined(__x86_64__)
  asm volatile("prefetcht2 %0" : : "m"(*p));
#else
  __builtin_prefetch(p, 0, 1);
#endif
}

// The sub-sample sums of output pixels whose sub-samples all lie inside the
// level and at least two pixels from its right edge, so nothing is tested:
// count pixels from o, sub-row r of the first starting at (xs[r], ys[r]); the
// positions do not wrap.
struct inside_pixels {
  inside_pixels(const rows_of& src_, const int32_t* weights_, int n_, int s_, int32_t dxx_, int32_t dxy_)
      : src(src_), weights(weights_), n(n_), s(s_), dxx(dxx_), dxy(dxy_) {}

  const rows_of& src;
  const int32_t* weights;
  int n, s;
  int32_t dxx, dxy;
  // Lines of a later row asked for while the pixels are summed, by the forms
  // that do (asks_ahead()): for each pixel, the source row below its first
  // sub-sample moved by (dx, dy), the position held to the level
  // (width × height); near ones into the first-level cache, far ones into
  // the second. Asking changes no sum.
  struct ahead {
    bool on = false;
    int32_t dx = 0, dy = 0;
  };
  ahead near, far;
  int width = 0, height = 0;

  void scalar(uint8_t* o, int count, const int32_t* xs, const int32_t* ys) const;
  // Pixels done eight sub-samples at a time; returns how many (the rest is
  // left to scalar).
  int wide(uint8_t* o, int count, const int32_t* xs, const int32_t* ys) const;
  // Whether wide asks for the lines ahead itself.
  static bool asks_ahead();
};

#ifdef KV_HAVE_AVX2
// inside_pixels::wide with AVX2, and with AVX-512 (which reads two bytes past
// a sample's right neighbour: the pixels given keep their samples at least
// two pixels from the level's right edge).
int wide_avx2(const inside_pixels& k, uint8_t* o, int count, const int32_t* xs, const int32_t* ys);
int wide_avx512(const inside_pixels& k, uint8_t* o, int count, const int32_t* xs, const int32_t* ys);
// The processor runs wide_avx512 (AVX-512 F, BW, VL with the byte permutes).
bool avx512_form_runs();
#endif

}  // namespace paint::blit_forms
