#include "raster/blend_layer_run.h"

#include <algorithm>
#include <cstring>

#include "raster/blend_fast_modes.h"
#include "raster/blend_key.h"
#include "raster/blend_modes.h"
#include "raster/pixel_format.h"
#include "raster/simd_level.h"
#include "raster/sse2_probe.h"

namespace paint {

namespace {

using blend_fast::u16;

constexpr int block_pixels = 256;
// The build's pixel: the kernels treat every colour byte alike (three in colour,
// the grey alone in the grey edition) and keep the alpha byte.
constexpr int bpp = pixel_bytes;

// Per-byte alpha for a block: α on the colour bytes of pixel i and 0 on its
// alpha byte, where the run formula gives div255(255 d) = d, so the alpha byte
// is kept without a separate pass.
template <int Stride>
KV_ALWAYS_INLINE void spread_colour_alpha(uint8_t* lanes, const uint8_t* alpha, int stride, int n) {
  const int step = Stride ? Stride : stride;
  for (int i = 0; i < n; ++i) {
    uint32_t a = alpha[i * step];
    if constexpr (bpp == 4) {
      uint32_t v = a | a << 8 | a << 16;
      std::memcpy(lanes + 4 * i, &v, 4);
    } else {
      for (int c = 0; c < bpp; ++c) lanes[bpp * i + c] = c == pixel_format::alpha ? 0 : uint8_t(a);
    }
  }
}

// Stride 4 (the alpha bytes of a colour run): whole 32-bit words, of which the
// low byte is the alpha; the last pixel is read alone so that no byte past the
// run's last alpha is touched.
KV_ALWAYS_INLINE void spread_colour_alpha_words(uint8_t* lanes, const uint8_t* alpha, int n) {
  for (int i = 0; i < n - 1; ++i) {
    uint32_t w;
    std::memcpy(&w, alpha + 4 * i, 4);
    uint32_t v = (w & 0xff) * 0x010101u;
    std::memcpy(lanes + 4 * i, &v, 4);
  }
  spread_colour_alpha<4>(lanes + 4 * (n - 1), alpha + 4 * (n - 1), 4, 1);
}

KV_ALWAYS_INLINE void spread_block(uint8_t* lanes, const uint8_t* alpha, int stride, int n) {
  if (bpp == 4 && stride == 4)
    spread_colour_alpha_words(lanes, alpha, n);
  else if (stride == bpp)
    spread_colour_alpha<bpp>(lanes, alpha, stride, n);
  else if (stride == 1)
    spread_colour_alpha<1>(lanes, alpha, stride, n);
  else
    spread_colour_alpha<0>(lanes, alpha, stride, n);
}

// d = div255(α B(d, s) + d (255 − α)) over every byte of a block.
template <class Mode>
KV_ALWAYS_INLINE void run_lanes(uint8_t* dst, const uint8_t* src, const uint8_t* lanes, int n) {
  for (int j = 0; j < n; ++j) {
    u16 d = dst[j], s = src[j], a = lanes[j];
    u16 b = Mode::f(d, s);
    dst[j] = uint8_t(blend_fast::d255(u16(a * b + d * (255 - a))));
  }
}

template <class Mode>
KV_ALWAYS_INLINE void run_family(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int stride,
                                 int count) {
  alignas(64) uint8_t lanes[bpp * block_pixels];
  while (count > 0) {
    const int n = std::min(count, block_pixels);
    // Whole layers stream through here: asking for the lines two blocks ahead
    // keeps the loads from waiting on memory (prefetches past the run's end are
    // harmless).
    for (int i = 0; i < bpp * block_pixels; i += 64) {
      __builtin_prefetch(src + 2 * bpp * block_pixels + i);
      __builtin_prefetch(dst + 2 * bpp * block_pixels + i, 1);
    }
    spread_block(lanes, alpha, stride, n);
    run_lanes<Mode>(dst, src, lanes, bpp * n);
    dst += bpp * n;
    src += bpp * n;
    alpha += n * stride;
    count -= n;
  }
}

// The SIMD form: d = div255(d (255 − α) + s α), the run formula with B = s,
// as a plain loop over bytes in 16-bit lanes that the compiler vectorises (SSE2,
// or AVX2 where the processor has it); x / 255 for x <= 65025 is exactly the
// ((x × 257 + 256) >> 16) of the four-pixel form. Unaligned runs cost nothing
// extra here, so both entries run the same loop.
KV_ALWAYS_INLINE void normal_unaligned(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride,
                                       int count) {
  run_family<blend_fast::normal>(dst, src, alpha, alpha_stride, count);
}

// d = d + (((s − d) α 257 + 256) >> 16); the alpha byte gets α = 0 and stays.
KV_ALWAYS_INLINE void normal_plain(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride,
                                   int count) {
  alignas(64) uint8_t lanes[bpp * block_pixels];
  while (count > 0) {
    const int n = std::min(count, block_pixels);
    spread_block(lanes, alpha, alpha_stride, n);
    for (int j = 0; j < bpp * n; ++j) {
      const int d = dst[j];
      dst[j] = uint8_t(d + (((src[j] - d) * lanes[j] * 257 + 256) >> 16));
    }
    dst += bpp * n;
    src += bpp * n;
    alpha += n * alpha_stride;
    count -= n;
  }
}

}  // namespace

// One AVX2 and one baseline form of each kernel; the arithmetic is the same,
// only the vector width differs.
#define KV_LAYER_RUN_PARAMS (uint8_t * dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride, int count)
#define KV_LAYER_RUN_ARGS (dst, src, alpha, alpha_stride, count)

KV_AVX2_FORMS(void, blend_normal_unaligned, KV_LAYER_RUN_PARAMS, KV_LAYER_RUN_ARGS, normal_unaligned)
KV_AVX2_FORMS(void, blend_normal_plain, KV_LAYER_RUN_PARAMS, KV_LAYER_RUN_ARGS, normal_plain)

// The grey edition always runs the plain form, whatever the SIMD level says.
void blend_normal(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride, int count) {
  if (pixel_format::simd_normal && has_sse2() && simd_level > 3)
    blend_normal_unaligned(dst, src, alpha, alpha_stride, count);
  else
    blend_normal_plain(dst, src, alpha, alpha_stride, count);
}

#define KV_RUN_KERNEL(name, mode) \
  KV_AVX2_FORMS(void, blend_layer_run_##name, KV_LAYER_RUN_PARAMS, KV_LAYER_RUN_ARGS, run_family<blend_fast::mode>)

KV_RUN_KERNEL(lddg, lddg)
KV_RUN_KERNEL(sub, sub)
KV_RUN_KERNEL(mul, mul)
KV_RUN_KERNEL(scrn, scrn)
KV_RUN_KERNEL(over, over)
KV_RUN_KERNEL(hlit, hlit)
KV_RUN_KERNEL(vlit, vlit)
KV_RUN_KERNEL(llit, llit)
KV_RUN_KERNEL(plit, plit)
KV_RUN_KERNEL(div, div)
KV_RUN_KERNEL(idiv, idiv)
KV_RUN_KERNEL(lbrn, lbrn)
KV_RUN_KERNEL(dark, dark)
KV_RUN_KERNEL(lite, lite)
KV_RUN_KERNEL(diff, diff)
KV_RUN_KERNEL(smud, smud)

#undef KV_RUN_KERNEL
#undef KV_LAYER_RUN_PARAMS
#undef KV_LAYER_RUN_ARGS

// Colour is not separable: B comes per block from blend_mode::colr_planes. The
// grey edition has no colour mode: the run is left as it was.
void blend_layer_run_colr(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride, int count) {
  if constexpr (!pixel_format::has_colour_mode) return;
  alignas(64) uint8_t d[3][block_pixels], s[3][block_pixels], m[3][block_pixels];
  const uint8_t* const dp[3] = {d[0], d[1], d[2]};
  const uint8_t* const sp[3] = {s[0], s[1], s[2]};
  uint8_t* const mp[3] = {m[0], m[1], m[2]};
  while (count > 0) {
    const int n = std::min(count, block_pixels);
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < 3; ++c) d[c][i] = dst[4 * i + c], s[c][i] = src[4 * i + c];
    blend_mode::colr_planes(dp, sp, mp, n);
    for (int i = 0; i < n; ++i) {
      const int a = alpha[i * alpha_stride];
      for (int c = 0; c < 3; ++c) dst[4 * i + c] = uint8_t(div255(a * m[c][i] + d[c][i] * (255 - a)));
    }
    dst += 4 * n;
    src += 4 * n;
    alpha += n * alpha_stride;
    count -= n;
  }
}

blend_layer_kernel blend_layer_kernel_by_key(uint32_t key) {
  using namespace blend_keys;
  switch (key) {
    case norm:
    case qass: return blend_normal;
    case lddg: return blend_layer_run_lddg;
    case sub: return blend_layer_run_sub;
    case mul: return blend_layer_run_mul;
    case scrn: return blend_layer_run_scrn;
    case over: return blend_layer_run_over;
    case hlit: return blend_layer_run_hlit;
    case vlit: return blend_layer_run_vlit;
    case llit: return blend_layer_run_llit;
    case plit: return blend_layer_run_plit;
    case div: return blend_layer_run_div;
    case idiv: return blend_layer_run_idiv;
    case lbrn: return blend_layer_run_lbrn;
    case dark: return blend_layer_run_dark;
    case lite: return blend_layer_run_lite;
    case diff: return blend_layer_run_diff;
    case smud: return blend_layer_run_smud;
    case colr: return pixel_format::has_colour_mode ? blend_layer_run_colr : nullptr;
    default: return nullptr;
  }
}

void blend_layer_run(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride, int count,
                     uint32_t key, const c_blend_func_data* func) {
  if (func) {
    func->blend(dst, src, alpha, bpp, alpha_stride, pixel_format::colours, count, func->index);
    return;
  }
  if (blend_layer_kernel kernel = blend_layer_kernel_by_key(key)) kernel(dst, src, alpha, alpha_stride, count);
}

void lookup_run(const uint8_t* table, uint8_t* out, const uint8_t* alpha, int alpha_stride, int count) {
  for (int i = 0; i < count; ++i) out[i] = table[alpha[i * alpha_stride]];
}

void lookup_run_spread(const uint8_t* table, uint8_t* out, const uint8_t* alpha, int alpha_stride,
                       int count) {
  for (int i = 0; i < count; ++i) out[i * alpha_stride] = table[alpha[i * alpha_stride]];
}

}  // namespace paint
