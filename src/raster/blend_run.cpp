#include "raster/blend_run.h"

#include <algorithm>
#include <cstring>

#include "raster/blend_fast_modes.h"
#include "raster/blend_key.h"
#include "raster/blend_layer_run.h"
#include "raster/blend_modes.h"
#include "raster/pixel_format.h"

namespace paint {

alignas(64) const uint8_t identity_table[256] = {
#define R16(b) b, b + 1, b + 2, b + 3, b + 4, b + 5, b + 6, b + 7, b + 8, b + 9, b + 10, b + 11, b + 12, b + 13, b + 14, b + 15
    R16(0), R16(16), R16(32), R16(48), R16(64), R16(80), R16(96), R16(112),
    R16(128), R16(144), R16(160), R16(176), R16(192), R16(208), R16(224), R16(240)
#undef R16
};

namespace {

using blend_fast::u16;

constexpr int block_pixels = 256;
// The build's pixel: colour planes (three, or the grey alone) then alpha.
constexpr int bpp = pixel_bytes, colours = pixel_format::colours;

// A block split into planes: the colour channels of both runs, and per pixel
// the formula's weights. With P = ab, Q = b(255 − a), R = a(255 − b):
//   b (a B + (255 − a) s) + d (255a − ab) = P B + Q s + R d,  and  P + Q + R = l,
// so each colour is the weighted mean ⌊(P B + Q s + R d) / l⌋. The products are
// below 2^24 and their sum is at most 255 × 65025, so the float sum is the exact
// integer; the quotient (at most 255, l at most 65025) lies at least 1/l below
// the next integer, more than a float's spacing there, so truncating the
// correctly rounded quotient gives the exact floor.
struct comp_block {
  alignas(64) uint8_t d[colours][block_pixels];
  alignas(64) uint8_t s[colours][block_pixels];
  alignas(64) uint8_t o[colours][block_pixels];
  alignas(64) uint8_t a[block_pixels];  // destination alpha after its table
  alignas(64) uint8_t b[block_pixels];  // source alpha after its table
  alignas(64) uint8_t alpha_out[block_pixels];
  alignas(64) float p[block_pixels], q[block_pixels], r[block_pixels], l[block_pixels];
};

KV_ALWAYS_INLINE void split_block(comp_block& k, const uint8_t* dst, const uint8_t* src, int n) {
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < colours; ++c) k.d[c][i] = dst[bpp * i + c], k.s[c][i] = src[bpp * i + c];
    k.a[i] = dst[bpp * i + colours];
    k.b[i] = src[bpp * i + colours];
  }
}

KV_ALWAYS_INLINE void map_alpha(uint8_t* alpha, const uint8_t* table, int n) {
  if (table == identity_table) return;
  for (int i = 0; i < n; ++i) alpha[i] = table[alpha[i]];
}

// ⌊α o / 255⌋: an opacity table's entry, as a multiply.
KV_ALWAYS_INLINE void fade_alpha(uint8_t* alpha, int opacity, int n) {
  if (opacity >= 255) return;
  const u16 o = u16(std::max(opacity, 0));
  for (int i = 0; i < n; ++i) alpha[i] = uint8_t(blend_fast::d255(u16(alpha[i] * o)));
}

// The weights; both alphas 0 (l = 0) keep the destination colour (weight R
// alone) with alpha 0.
KV_ALWAYS_INLINE void weights(comp_block& k, int n) {
  for (int i = 0; i < n; ++i) {
    const int a = k.a[i], b = k.b[i];
    const int p = a * b, q = b * (255 - a);
    int r = a * (255 - b), l = p + q + r;
    k.alpha_out[i] = uint8_t(blend_fast::d255(u16(l)));
    r = l == 0 ? 1 : r;
    l = l == 0 ? 1 : l;
    k.p[i] = float(p), k.q[i] = float(q), k.r[i] = float(r), k.l[i] = float(l);
  }
}

template <class Mode>
KV_ALWAYS_INLINE void comp_plane(uint8_t* out, const uint8_t* d, const uint8_t* s, const comp_block& k, int n) {
  for (int i = 0; i < n; ++i) {
    const u16 m = Mode::f(d[i], s[i]);
    const float num = k.p[i] * float(m) + k.q[i] * float(s[i]) + k.r[i] * float(d[i]);
    out[i] = uint8_t(int(num / k.l[i]));
  }
}

// Normal: B = s, so P B + Q s = 255 b s.
template <>
KV_ALWAYS_INLINE void comp_plane<blend_fast::normal>(uint8_t* out, const uint8_t* d, const uint8_t* s,
                                                     const comp_block& k, int n) {
  for (int i = 0; i < n; ++i) {
    const float num = (k.p[i] + k.q[i]) * float(s[i]) + k.r[i] * float(d[i]);
    out[i] = uint8_t(int(num / k.l[i]));
  }
}

// One plane with the mode's values given (the non-separable colour mode).
inline void comp_plane_with(uint8_t* out, const uint8_t* d, const uint8_t* s, const uint8_t* m, const comp_block& k,
                            int n) {
  for (int i = 0; i < n; ++i) {
    const float num = k.p[i] * float(m[i]) + k.q[i] * float(s[i]) + k.r[i] * float(d[i]);
    out[i] = uint8_t(int(num / k.l[i]));
  }
}

KV_ALWAYS_INLINE void join_block(uint8_t* out, const comp_block& k, int n) {
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < colours; ++c) out[bpp * i + c] = k.o[c][i];
    out[bpp * i + colours] = k.alpha_out[i];
  }
}

// Blocks whose alphas make the formula simpler, with the same results:
//   every b = 0:    colour d, alpha a (the weights are R alone);
//   every a = 0:    colour s where b > 0 (P = R = 0, so Q s / Q), else d;
//                   alpha b;
//   every a = 255:  l = 65025, colour ⌊(b B + (255 − b) d) / 255⌋, the run
//                   family's formula with α = b; alpha 255.
// Returns false for a block that needs the whole formula.
template <class Mode>
KV_ALWAYS_INLINE bool comp_simple_block(comp_block& k, int n) {
  int all_a = 255, any_a = 0, any_b = 0;
  for (int i = 0; i < n; ++i) all_a &= k.a[i], any_a |= k.a[i], any_b |= k.b[i];
  if (any_b == 0) {
    for (int c = 0; c < colours; ++c)
      for (int i = 0; i < n; ++i) k.o[c][i] = k.d[c][i];
    for (int i = 0; i < n; ++i) k.alpha_out[i] = k.a[i];
    return true;
  }
  if (any_a == 0) {
    for (int c = 0; c < colours; ++c)
      for (int i = 0; i < n; ++i) k.o[c][i] = k.b[i] ? k.s[c][i] : k.d[c][i];
    for (int i = 0; i < n; ++i) k.alpha_out[i] = k.b[i];
    return true;
  }
  if (all_a == 255) {
    for (int c = 0; c < colours; ++c)
      for (int i = 0; i < n; ++i) {
        const u16 d = k.d[c][i], b = k.b[i];
        k.o[c][i] = uint8_t(blend_fast::d255(u16(b * Mode::f(d, k.s[c][i]) + d * (255 - b))));
      }
    for (int i = 0; i < n; ++i) k.alpha_out[i] = 255;
    return true;
  }
  return false;
}

// The source alpha goes through its table, then is faded by the opacity.
template <class Mode>
KV_ALWAYS_INLINE void comp_family(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,
                                  const uint8_t* dst_table, const uint8_t* src_table, int opacity) {
  comp_block k;
  while (count > 0) {
    const int n = std::min(count, block_pixels);
    split_block(k, dst, src, n);
    map_alpha(k.a, dst_table, n);
    map_alpha(k.b, src_table, n);
    fade_alpha(k.b, opacity, n);
    if (!comp_simple_block<Mode>(k, n)) {
      weights(k, n);
      for (int c = 0; c < colours; ++c) comp_plane<Mode>(k.o[c], k.d[c], k.s[c], k, n);
    }
    join_block(out, k, n);
    out += bpp * n;
    dst += bpp * n;
    src += bpp * n;
    count -= n;
  }
}

}  // namespace

// One AVX2 and one baseline form of each kernel; the arithmetic is the same,
// only the vector width differs.
// Each kernel takes a source opacity besides the tables (faded forms); the
// exported names run at 255.
using faded_comp_kernel = void (*)(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,
                                   const uint8_t* dst_table, const uint8_t* src_table, int opacity);

#define KV_COMP_KERNEL(name, mode)                                                                  \
  namespace {                                                                                       \
  KV_BLEND_FORMS(void, faded_##name,                                                                 \
                (uint8_t * out, const uint8_t* dst, const uint8_t* src, int count,                  \
                 const uint8_t* dst_table, const uint8_t* src_table, int opacity),                  \
                (out, dst, src, count, dst_table, src_table, opacity), comp_family<blend_fast::mode>) \
  }                                                                                                 \
  void blend_run_##name(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,            \
                        const uint8_t* dst_table, const uint8_t* src_table) {                       \
    faded_##name(out, dst, src, count, dst_table, src_table, 255);                                  \
  }

KV_COMP_KERNEL(normal, normal)
KV_COMP_KERNEL(lddg, lddg)
KV_COMP_KERNEL(sub, sub)
KV_COMP_KERNEL(mul, mul)
KV_COMP_KERNEL(scrn, scrn)
KV_COMP_KERNEL(over, over)
KV_COMP_KERNEL(hlit, hlit)
KV_COMP_KERNEL(vlit, vlit)
KV_COMP_KERNEL(llit, llit)
KV_COMP_KERNEL(plit, plit)
KV_COMP_KERNEL(div, div)
KV_COMP_KERNEL(idiv, idiv)
KV_COMP_KERNEL(lbrn, lbrn)
KV_COMP_KERNEL(dark, dark)
KV_COMP_KERNEL(lite, lite)
KV_COMP_KERNEL(diff, diff)
KV_COMP_KERNEL(smud, smud)

#undef KV_COMP_KERNEL

// Colour is not separable: B comes per block from blend_mode::colr_pixels. The
// grey edition has no colour mode and composites such a layer as normal.
namespace {
void faded_normal(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count, const uint8_t* dst_table,
                  const uint8_t* src_table, int opacity);

KV_ALWAYS_INLINE void colr_comp(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,
                                const uint8_t* dst_table, const uint8_t* src_table, int opacity) {
  if constexpr (!pixel_format::has_colour_mode) {
    faded_normal(out, dst, src, count, dst_table, src_table, opacity);
    return;
  }
  comp_block k;
  alignas(64) uint8_t mw[4 * block_pixels];
  alignas(64) uint8_t m[colours][block_pixels];
  while (count > 0) {
    const int n = std::min(count, block_pixels);
    split_block(k, dst, src, n);
    map_alpha(k.a, dst_table, n);
    map_alpha(k.b, src_table, n);
    fade_alpha(k.b, opacity, n);
    weights(k, n);
    // Reached in colour only, where pixels are B, G, R, A (read before the
    // output, which may be the destination, is written).
    blend_mode::colr_pixels(dst, src, mw, n);
    for (int c = 0; c < colours; ++c)
      for (int i = 0; i < n; ++i) m[c][i] = mw[4 * i + c];
    for (int c = 0; c < colours; ++c) comp_plane_with(k.o[c], k.d[c], k.s[c], m[c], k, n);
    join_block(out, k, n);
    out += bpp * n;
    dst += bpp * n;
    src += bpp * n;
    count -= n;
  }
}

KV_BLEND_FORMS(void, faded_colr,
              (uint8_t * out, const uint8_t* dst, const uint8_t* src, int count, const uint8_t* dst_table,
               const uint8_t* src_table, int opacity),
              (out, dst, src, count, dst_table, src_table, opacity), colr_comp)

faded_comp_kernel faded_comp_kernel_by_key(uint32_t key) {
  using namespace blend_keys;
  switch (key) {
    case lddg: return faded_lddg;
    case sub: return faded_sub;
    case mul: return faded_mul;
    case scrn: return faded_scrn;
    case over: return faded_over;
    case hlit: return faded_hlit;
    case vlit: return faded_vlit;
    case llit: return faded_llit;
    case plit: return faded_plit;
    case div: return faded_div;
    case idiv: return faded_idiv;
    case lbrn: return faded_lbrn;
    case dark: return faded_dark;
    case lite: return faded_lite;
    case diff: return faded_diff;
    case smud: return faded_smud;
    case colr: return faded_colr;
    default: return faded_normal;
  }
}
}  // namespace

void blend_run_colr(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count, const uint8_t* dst_table,
                    const uint8_t* src_table) {
  faded_colr(out, dst, src, count, dst_table, src_table, 255);
}

blend_run_kernel blend_run_kernel_by_key(uint32_t key) {
  using namespace blend_keys;
  switch (key) {
    case lddg: return blend_run_lddg;
    case sub: return blend_run_sub;
    case mul: return blend_run_mul;
    case scrn: return blend_run_scrn;
    case over: return blend_run_over;
    case hlit: return blend_run_hlit;
    case vlit: return blend_run_vlit;
    case llit: return blend_run_llit;
    case plit: return blend_run_plit;
    case div: return blend_run_div;
    case idiv: return blend_run_idiv;
    case lbrn: return blend_run_lbrn;
    case dark: return blend_run_dark;
    case lite: return blend_run_lite;
    case diff: return blend_run_diff;
    case smud: return blend_run_smud;
    case colr: return pixel_format::has_colour_mode ? blend_run_colr : blend_run_normal;
    default: return blend_run_normal;
  }
}

void blend_run_by_key(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count, const uint8_t* dst_table,
                      const uint8_t* src_table, uint32_t key) {
  blend_run_kernel_by_key(key)(out, dst, src, count, dst_table, src_table);
}

void blend_over_run(uint8_t* out, const uint8_t* under, const uint8_t* over, int count) {
  blend_run_normal(out, under, over, count, identity_table, identity_table);
}

void blend_over_run_in_place(uint8_t* under, const uint8_t* over, int count) {
  blend_run_normal(under, under, over, count, identity_table, identity_table);
}

void blend_tile_by_layer(uint8_t* dst, const uint8_t* src, uint32_t key, const uint8_t* opacity_table,
                         const c_blend_func_data* func) {
  constexpr int n = 4096;
  if (func && func->merge) {
    // The alphas through the opacity table, at the pixels' own stride.
    alignas(16) uint8_t src_alpha[bpp * n];
    lookup_run_spread(opacity_table, src_alpha, src + colours, bpp, n);
    func->merge(dst, src, dst, src_alpha, dst + colours, bpp, bpp, bpp, colours, n, func->index);
    return;
  }
  blend_run_by_key(dst, dst, src, n, identity_table, opacity_table, key);
}

void blend_tile_by_layer_faded(uint8_t* dst, const uint8_t* src, uint32_t key, int opacity,
                               const c_blend_func_data* func) {
  constexpr int n = 4096;
  opacity = std::clamp(opacity, 0, 255);
  if (func && func->merge) {
    alignas(16) uint8_t src_alpha[bpp * n];
    for (int i = 0; i < n; ++i) src_alpha[bpp * i] = uint8_t(div255(src[bpp * i + colours] * opacity));
    func->merge(dst, src, dst, src_alpha, dst + colours, bpp, bpp, bpp, colours, n, func->index);
    return;
  }
  faded_comp_kernel_by_key(key)(dst, dst, src, n, identity_table, identity_table, opacity);
}

}  // namespace paint
