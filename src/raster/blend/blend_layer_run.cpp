#include "raster/blend/blend_layer_run.h"

#include <algorithm>
#include <cstring>

#include "platform/core/sse2_probe.h"
#include "raster/blend/blend_fast_modes.h"
#include "raster/blend/blend_key.h"
#include "raster/blend/blend_layer_run_forms.h"
#include "raster/blend/blend_modes.h"
#include "raster/blend/colr_steps.h"
#include "raster/pixel_format.h"
#include "raster/simd_level.h"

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

// d = div255(α B(d, s) + d (255 − α)) over every byte of a block; faded, α is
// first ⌊α o / 255⌋, the layer's opacity table entry, as a multiply.
template <class Mode, bool Faded>
KV_ALWAYS_INLINE void run_lanes(uint8_t* dst, const uint8_t* src, const uint8_t* lanes, int n, u16 opacity) {
  for (int j = 0; j < n; ++j) {
    u16 d = dst[j], s = src[j], a = lanes[j];
    if constexpr (Faded) a = blend_fast::d255(u16(a * opacity));
    u16 b = Mode::f(d, s);
    dst[j] = uint8_t(blend_fast::d255(u16(a * b + d * (255 - a))));
  }
}

template <class Mode, bool Faded>
KV_ALWAYS_INLINE void run_blocks(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int stride, int count,
                                 int opacity) {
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
    run_lanes<Mode, Faded>(dst, src, lanes, bpp * n, u16(opacity));
    dst += bpp * n;
    src += bpp * n;
    alpha += n * stride;
    count -= n;
  }
}

// The run family at an opacity: 255 (or more) paints the alphas as they are.
template <class Mode>
KV_ALWAYS_INLINE void run_family(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int stride, int count,
                                 int opacity) {
  if (opacity >= 255)
    run_blocks<Mode, false>(dst, src, alpha, stride, count, 255);
  else
    run_blocks<Mode, true>(dst, src, alpha, stride, count, std::max(opacity, 0));
}

// The SIMD form: d = div255(d (255 − α) + s α), the run formula with B = s,
// as a plain loop over bytes in 16-bit lanes that the compiler vectorises (SSE2,
// or AVX2 where the processor has it); x / 255 for x <= 65025 is exactly the
// ((x × 257 + 256) >> 16) of the four-pixel form. Unaligned runs cost nothing
// extra here, so both entries run the same loop.
KV_ALWAYS_INLINE void normal_unaligned(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride,
                                       int count, int opacity) {
  run_family<blend_fast::normal>(dst, src, alpha, alpha_stride, count, opacity);
}

// d = d + (((s − d) α 257 + 256) >> 16); the alpha byte gets α = 0 and stays.
template <bool Faded>
KV_ALWAYS_INLINE void normal_plain_blocks(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride,
                                          int count, int opacity) {
  alignas(64) uint8_t lanes[bpp * block_pixels];
  while (count > 0) {
    const int n = std::min(count, block_pixels);
    spread_block(lanes, alpha, alpha_stride, n);
    for (int j = 0; j < bpp * n; ++j) {
      const int d = dst[j];
      int a = lanes[j];
      if constexpr (Faded) a = div255(a * opacity);
      dst[j] = uint8_t(d + (((src[j] - d) * a * 257 + 256) >> 16));
    }
    dst += bpp * n;
    src += bpp * n;
    alpha += n * alpha_stride;
    count -= n;
  }
}

KV_ALWAYS_INLINE void normal_plain(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride,
                                   int count, int opacity) {
  if (opacity >= 255)
    normal_plain_blocks<false>(dst, src, alpha, alpha_stride, count, 255);
  else
    normal_plain_blocks<true>(dst, src, alpha, alpha_stride, count, std::max(opacity, 0));
}

}  // namespace

// One AVX2 and one baseline form of each kernel; the arithmetic is the same,
// only the vector width differs. Each kernel takes the layer opacity (faded
// forms); the exported names paint at 255.
using faded_kernel = void (*)(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride, int count,
                              int opacity);

#define KV_FADED_PARAMS \
  (uint8_t * dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride, int count, int opacity)
#define KV_FADED_ARGS (dst, src, alpha, alpha_stride, count, opacity)

namespace {
KV_BLEND_FORMS(void, faded_normal_unaligned, KV_FADED_PARAMS, KV_FADED_ARGS, normal_unaligned)
KV_BLEND_FORMS(void, faded_normal_plain, KV_FADED_PARAMS, KV_FADED_ARGS, normal_plain)

// The SIMD form: in colour pixels on a processor with AVX-512 the loop that
// spreads the alphas in registers, else the vectorised loop over bytes.
void faded_normal_simd(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride, int count,
                       int opacity) {
#if KV_HAVE_AVX2
  if constexpr (bpp == 4) {
    if (kv_cpu_has_avx512()) {
      blend_forms::normal_run_avx512(dst, dst, src, alpha, alpha_stride, count, opacity);
      return;
    }
  }
#endif
  faded_normal_unaligned(dst, src, alpha, alpha_stride, count, opacity);
}

// The grey edition always runs the plain form, whatever the SIMD level says.
void faded_normal(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride, int count, int opacity) {
  if (pixel_format::simd_normal && has_sse2() && simd_level > 3)
    faded_normal_simd(dst, src, alpha, alpha_stride, count, opacity);
  else
    faded_normal_plain(dst, src, alpha, alpha_stride, count, opacity);
}
}  // namespace

void blend_normal_unaligned(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride, int count) {
  if constexpr (pixel_format::simd_normal)
    faded_normal_simd(dst, src, alpha, alpha_stride, count, 255);
  else
    faded_normal_plain(dst, src, alpha, alpha_stride, count, 255);
}
void blend_normal_plain(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride, int count) {
  faded_normal_plain(dst, src, alpha, alpha_stride, count, 255);
}
void blend_normal(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride, int count) {
  faded_normal(dst, src, alpha, alpha_stride, count, 255);
}

// In colour pixels on a processor with AVX-512, each separable mode runs in
// steps that spread the alphas in registers and find the mode's value in the
// lanes it is painted in (blend_layer_run_avx512.cpp), as the normal run does;
// elsewhere the vectorised loop over bytes.
#if KV_HAVE_AVX2
#define KV_RUN_WIDE(name)                                      \
  if constexpr (bpp == 4) {                                    \
    if (kv_cpu_has_avx512()) {                                 \
      blend_forms::name##_run_avx512(dst, dst, src, alpha, alpha_stride, count, opacity); \
      return;                                                  \
    }                                                          \
  }
#else
#define KV_RUN_WIDE(name)
#endif
#define KV_RUN_KERNEL(name, mode)                                                                           \
  namespace {                                                                                               \
  KV_BLEND_FORMS(void, faded_##name##_lanes, KV_FADED_PARAMS, KV_FADED_ARGS, run_family<blend_fast::mode>)    \
  void faded_##name KV_FADED_PARAMS {                                                                       \
    KV_RUN_WIDE(name)                                                                                       \
    faded_##name##_lanes KV_FADED_ARGS;                                                                     \
  }                                                                                                         \
  }                                                                                                         \
  void blend_layer_run_##name(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride,      \
                              int count) {                                                                  \
    faded_##name(dst, src, alpha, alpha_stride, count, 255);                                                 \
  }

// The kernel of each separable mode (raster/blend/blend_modes.inc).
#define KV_BLEND_MODE(name, text) KV_RUN_KERNEL(name, name)
#include "raster/blend/blend_modes.inc"

#undef KV_RUN_KERNEL
#undef KV_RUN_WIDE
#undef KV_FADED_PARAMS
#undef KV_FADED_ARGS

namespace {

// Colour is not separable: B comes per block from blend_mode::colr_pixels, and
// painting it under the alphas is then the normal run with B as the source
// (its fourth byte gets α = 0, so the destination's alpha byte stays). The
// grey edition has no colour mode: the run is left as it was.
KV_ALWAYS_INLINE void colr_run(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride, int count,
                               int opacity) {
  if constexpr (!pixel_format::has_colour_mode) return;
#if KV_HAVE_AVX2
  if constexpr (bpp == 4) {
    if (blend_mode::colr_has_byte_dot_products()) {
      blend_forms::colr_run_fused(dst, src, alpha, alpha_stride, count, opacity);
      return;
    }
  }
#endif
  alignas(64) uint8_t m[4 * block_pixels];
  while (count > 0) {
    const int n = std::min(count, block_pixels);
    blend_mode::colr_pixels(dst, src, m, n);
    run_family<blend_fast::normal>(dst, m, alpha, alpha_stride, n, opacity);
    dst += 4 * n;
    src += 4 * n;
    alpha += n * alpha_stride;
    count -= n;
  }
}

KV_BLEND_FORMS(void, faded_colr,
              (uint8_t * dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride, int count, int opacity),
              (dst, src, alpha, alpha_stride, count, opacity), colr_run)

faded_kernel faded_kernel_by_key(uint32_t key) {
  using namespace blend_keys;
  switch (key) {
    case norm:
    case qass: return faded_normal;
    case colr: return pixel_format::has_colour_mode ? faded_colr : nullptr;
#define KV_BLEND_MODE(name, text) \
  case blend_keys::name: return faded_##name;
#include "raster/blend/blend_modes.inc"
    default: return nullptr;
  }
}

}  // namespace

void blend_layer_run_colr(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride, int count) {
  faded_colr(dst, src, alpha, alpha_stride, count, 255);
}

blend_layer_kernel blend_layer_kernel_by_key(uint32_t key) {
  using namespace blend_keys;
  switch (key) {
    case norm:
    case qass: return blend_normal;
    case colr: return pixel_format::has_colour_mode ? blend_layer_run_colr : nullptr;
#define KV_BLEND_MODE(name, text) \
  case blend_keys::name: return blend_layer_run_##name;
#include "raster/blend/blend_modes.inc"
    default: return nullptr;
  }
}

void blend_layer_run(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride, int count,
                     uint32_t key, const c_blend_func_data* func) {
  blend_layer_run_faded(dst, src, alpha, alpha_stride, count, 255, key, func);
}

void blend_layer_run_faded(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride, int count,
                           int opacity, uint32_t key, const c_blend_func_data* func) {
  if (func) {
    if (opacity < 255) {
      // A plug-in reads alphas only, so they are faded into a packed run first.
      constexpr int chunk = 4096;
      alignas(16) uint8_t faded[chunk];
      opacity = std::max(opacity, 0);
      for (int done = 0; done < count; done += chunk) {
        const int n = std::min(chunk, count - done);
        for (int i = 0; i < n; ++i) faded[i] = uint8_t(div255(alpha[(done + i) * alpha_stride] * opacity));
        func->blend(dst + bpp * done, src + bpp * done, faded, bpp, 1, pixel_format::colours, n, func->index);
      }
      return;
    }
    func->blend(dst, src, alpha, bpp, alpha_stride, pixel_format::colours, count, func->index);
    return;
  }
  if (faded_kernel kernel = faded_kernel_by_key(key)) kernel(dst, src, alpha, alpha_stride, count, opacity);
}

void blend_layer_run_faded_onto(uint8_t* dst, const uint8_t* under, const uint8_t* src, const uint8_t* alpha,
                                int alpha_stride, int count, int opacity, uint32_t key,
                                const c_blend_func_data* func) {
#if KV_HAVE_AVX2
  // Where the key's kernel is an AVX-512 step form, it reads under itself.
  if constexpr (bpp == 4) {
    if (!func && kv_cpu_has_avx512()) {
      using namespace blend_keys;
      switch (key) {
        case norm:
        case qass:
          if (!(has_sse2() && simd_level > 3)) break;
          blend_forms::normal_run_avx512(dst, under, src, alpha, alpha_stride, count, opacity);
          return;
#define KV_BLEND_MODE(name, text)                                                            \
  case blend_keys::name:                                                                     \
    blend_forms::name##_run_avx512(dst, under, src, alpha, alpha_stride, count, opacity);    \
    return;
#include "raster/blend/blend_modes.inc"
        default: break;
      }
    }
  }
#endif
  if (dst != under) std::memcpy(dst, under, size_t(bpp) * size_t(count));
  blend_layer_run_faded(dst, src, alpha, alpha_stride, count, opacity, key, func);
}

int opacity_of_table(const uint8_t* table) {
  // Asked once per run or tile: in 16-bit lanes (i o <= 65025) the loop
  // vectorises, where 32-bit quotients cost as much as a short run's blend.
  const u16 o = table[255];
  uint8_t differ = 0;
  for (int i = 0; i < 256; ++i) differ |= uint8_t(table[i] ^ blend_fast::d255(u16(i * o)));
  return differ ? -1 : o;
}

namespace {

// ⌊α o / 255⌋ for each α, the entry of the opacity table of o.
template <int Stride>
KV_ALWAYS_INLINE void fade_run(uint8_t* out, int out_stride, const uint8_t* alpha, int stride, int count,
                               int opacity) {
  const int step = Stride ? Stride : stride;
  const u16 o = u16(opacity);
  for (int i = 0; i < count; ++i) out[i * out_stride] = uint8_t(blend_fast::d255(u16(alpha[i * step] * o)));
}

KV_ALWAYS_INLINE void lookup_body(const uint8_t* table, uint8_t* out, int out_stride, const uint8_t* alpha,
                                  int alpha_stride, int count) {
  const int opacity = opacity_of_table(table);
  if (opacity < 0) {
    for (int i = 0; i < count; ++i) out[i * out_stride] = table[alpha[i * alpha_stride]];
  } else if (alpha_stride == 1) {
    fade_run<1>(out, out_stride, alpha, 1, count, opacity);
  } else if (alpha_stride == bpp) {
    fade_run<bpp>(out, out_stride, alpha, bpp, count, opacity);
  } else {
    fade_run<0>(out, out_stride, alpha, alpha_stride, count, opacity);
  }
}

KV_ALWAYS_INLINE void lookup_packed_body(const uint8_t* table, uint8_t* out, const uint8_t* alpha, int alpha_stride,
                                         int count) {
  lookup_body(table, out, 1, alpha, alpha_stride, count);
}
KV_ALWAYS_INLINE void lookup_spread_body(const uint8_t* table, uint8_t* out, const uint8_t* alpha, int alpha_stride,
                                         int count) {
  lookup_body(table, out, alpha_stride, alpha, alpha_stride, count);
}

#define KV_LOOKUP_PARAMS (const uint8_t* table, uint8_t* out, const uint8_t* alpha, int alpha_stride, int count)
KV_BLEND_FORMS(void, lookup_packed, KV_LOOKUP_PARAMS, (table, out, alpha, alpha_stride, count), lookup_packed_body)
KV_BLEND_FORMS(void, lookup_spread, KV_LOOKUP_PARAMS, (table, out, alpha, alpha_stride, count), lookup_spread_body)
#undef KV_LOOKUP_PARAMS

}  // namespace

void lookup_run(const uint8_t* table, uint8_t* out, const uint8_t* alpha, int alpha_stride, int count) {
  lookup_packed(table, out, alpha, alpha_stride, count);
}

void lookup_run_spread(const uint8_t* table, uint8_t* out, const uint8_t* alpha, int alpha_stride,
                       int count) {
  lookup_spread(table, out, alpha, alpha_stride, count);
}

}  // namespace paint
