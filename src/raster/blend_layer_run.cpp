#include "raster/blend_layer_run.h"

#include <algorithm>
#include <cstring>

#include "raster/blend_fast_modes.h"
#include "raster/blend_key.h"
#include "raster/blend_modes.h"
#include "raster/simd_level.h"
#include "raster/sse2_probe.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace paint {

namespace {

using blend_fast::u16;

constexpr int block_pixels = 256;

// Per-byte alpha for a block: α on the three colour bytes of pixel i and 0 on
// its alpha byte, where the run formula gives div255(255 d) = d, so the alpha
// byte is kept without a separate pass.
template <int Stride>
KV_ALWAYS_INLINE void spread_colour_alpha(uint8_t* lanes, const uint8_t* alpha, int stride, int n) {
  const int step = Stride ? Stride : stride;
  for (int i = 0; i < n; ++i) {
    uint32_t a = alpha[i * step];
    uint32_t v = a | a << 8 | a << 16;
    std::memcpy(lanes + 4 * i, &v, 4);
  }
}

// Stride 4 (the alpha bytes of a pixel run): whole 32-bit words, of which the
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
  if (stride == 4)
    spread_colour_alpha_words(lanes, alpha, n);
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
  alignas(64) uint8_t lanes[4 * block_pixels];
  while (count > 0) {
    const int n = std::min(count, block_pixels);
    spread_block(lanes, alpha, stride, n);
    run_lanes<Mode>(dst, src, lanes, 4 * n);
    dst += 4 * n;
    src += 4 * n;
    alpha += n * stride;
    count -= n;
  }
}

// d = div255(d (255 − α) + s α), the SIMD form's formula, for the pixels left
// over after the groups of four.
void normal_simd_tail(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int stride, int count) {
  for (int i = 0; i < count; ++i) {
    const int a = alpha[i * stride];
    for (int c = 0; c < 3; ++c) dst[4 * i + c] = uint8_t(div255(dst[4 * i + c] * (255 - a) + src[4 * i + c] * a));
  }
}

#if defined(__SSE2__)
// Four pixels per step: 16-bit lanes x = d (255 − α) + s α (at most 65025),
// then x / 255 = (x × 0x8081) >> 23, exact for every 16-bit x. The alpha lane
// gets α = 0 and so keeps its byte.
template <bool Aligned>
void normal_sse2(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int stride, int count) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i c255 = _mm_set1_epi16(255);
  const __m128i magic = _mm_set1_epi16(short(0x8081));
  const __m128i colour_mask = _mm_set1_epi32(0x00ffffff);
  const int groups = count / 4;
  for (int g = 0; g < groups; ++g) {
    uint8_t* dp = dst + 16 * g;
    const uint8_t* sp = src + 16 * g;
    const uint8_t* ap = alpha + 4 * g * stride;
    uint32_t a4;
    __m128i av;
    if (stride == 1) {
      std::memcpy(&a4, ap, 4);
    } else if (stride == 4 && g + 1 < groups) {
      // The 16 bytes from this group's first alpha end before the next
      // group's first alpha; keep each word's low byte and spread it.
      av = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ap)), _mm_set1_epi32(0xff));
      av = _mm_or_si128(av, _mm_or_si128(_mm_slli_epi32(av, 8), _mm_slli_epi32(av, 16)));
      goto blend;
    } else {
      a4 = uint32_t(ap[0]) | uint32_t(ap[stride]) << 8 | uint32_t(ap[2 * stride]) << 16 |
           uint32_t(ap[3 * stride]) << 24;
    }
    av = _mm_cvtsi32_si128(int(a4));
    av = _mm_unpacklo_epi8(av, av);
    av = _mm_unpacklo_epi16(av, av);
    av = _mm_and_si128(av, colour_mask);
  blend:
    __m128i d = Aligned ? _mm_load_si128(reinterpret_cast<const __m128i*>(dp))
                        : _mm_loadu_si128(reinterpret_cast<const __m128i*>(dp));
    __m128i s = Aligned ? _mm_load_si128(reinterpret_cast<const __m128i*>(sp))
                        : _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp));
    __m128i a_lo = _mm_unpacklo_epi8(av, zero), a_hi = _mm_unpackhi_epi8(av, zero);
    __m128i d_lo = _mm_unpacklo_epi8(d, zero), d_hi = _mm_unpackhi_epi8(d, zero);
    __m128i s_lo = _mm_unpacklo_epi8(s, zero), s_hi = _mm_unpackhi_epi8(s, zero);
    __m128i x_lo = _mm_add_epi16(_mm_mullo_epi16(d_lo, _mm_sub_epi16(c255, a_lo)), _mm_mullo_epi16(s_lo, a_lo));
    __m128i x_hi = _mm_add_epi16(_mm_mullo_epi16(d_hi, _mm_sub_epi16(c255, a_hi)), _mm_mullo_epi16(s_hi, a_hi));
    x_lo = _mm_srli_epi16(_mm_mulhi_epu16(x_lo, magic), 7);
    x_hi = _mm_srli_epi16(_mm_mulhi_epu16(x_hi, magic), 7);
    __m128i r = _mm_packus_epi16(x_lo, x_hi);
    if (Aligned)
      _mm_store_si128(reinterpret_cast<__m128i*>(dp), r);
    else
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dp), r);
  }
  normal_simd_tail(dst + 16 * groups, src + 16 * groups, alpha + 4 * groups * stride, stride, count - 4 * groups);
}
#endif

}  // namespace

void blend_normal_unaligned(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride,
                            int count) {
#if defined(__SSE2__)
  normal_sse2<false>(dst, src, alpha, alpha_stride, count);
#else
  normal_simd_tail(dst, src, alpha, alpha_stride, count);
#endif
}

// d = d + (((s − d) α 257 + 256) >> 16); the alpha byte gets α = 0 and stays.
void blend_normal_plain(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride,
                        int count) {
  alignas(64) uint8_t lanes[4 * block_pixels];
  while (count > 0) {
    const int n = std::min(count, block_pixels);
    spread_block(lanes, alpha, alpha_stride, n);
    for (int j = 0; j < 4 * n; ++j) {
      const int d = dst[j];
      dst[j] = uint8_t(d + (((src[j] - d) * lanes[j] * 257 + 256) >> 16));
    }
    dst += 4 * n;
    src += 4 * n;
    alpha += n * alpha_stride;
    count -= n;
  }
}

void blend_normal(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride, int count) {
  if (!(has_sse2() && simd_level > 3)) {
    blend_normal_plain(dst, src, alpha, alpha_stride, count);
    return;
  }
#if defined(__SSE2__)
  if (((reinterpret_cast<uintptr_t>(dst) | reinterpret_cast<uintptr_t>(src)) & 15) == 0) {
    normal_sse2<true>(dst, src, alpha, alpha_stride, count);
    return;
  }
#endif
  blend_normal_unaligned(dst, src, alpha, alpha_stride, count);
}

#define KV_RUN_KERNEL(name, mode)                                                              \
  KV_KERNEL_CLONES void blend_layer_run_##name(uint8_t* dst, const uint8_t* src,             \
                                                const uint8_t* alpha, int alpha_stride,       \
                                                int count) {                                  \
    run_family<blend_fast::mode>(dst, src, alpha, alpha_stride, count);                       \
  }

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

// Colour is not separable: B comes per pixel from blend_mode::colr.
void blend_layer_run_colr(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride,
                          int count) {
  for (int i = 0; i < count; ++i, dst += 4, src += 4) {
    const int a = alpha[i * alpha_stride];
    if (a == 0) continue;  // div255(255 d) = d
    int b[3];
    blend_mode::colr(dst, src, b);
    for (int c = 0; c < 3; ++c) dst[c] = uint8_t(div255(a * b[c] + dst[c] * (255 - a)));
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
    case colr: return blend_layer_run_colr;
    default: return nullptr;
  }
}

void blend_layer_run(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride, int count,
                     uint32_t key, const c_blend_func_data* func) {
  if (func) {
    func->blend(dst, src, alpha, 4, alpha_stride, 3, count, func->index);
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
