#include "raster/blend_run.h"

#include <algorithm>
#include <cstring>

#include "raster/blend_fast_modes.h"
#include "raster/blend_key.h"
#include "raster/blend_layer_run.h"
#include "raster/blend_modes.h"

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

// The alphas after their tables, each spread over the four bytes of its pixel.
KV_ALWAYS_INLINE void table_alphas(uint8_t* la, uint8_t* lb, const uint8_t* dst, const uint8_t* src,
                                   const uint8_t* dst_table, const uint8_t* src_table, int n) {
  for (int i = 0; i < n; ++i) {
    uint32_t a = dst_table[dst[4 * i + 3]] * 0x01010101u;
    uint32_t b = src_table[src[4 * i + 3]] * 0x01010101u;
    std::memcpy(la + 4 * i, &a, 4);
    std::memcpy(lb + 4 * i, &b, 4);
  }
}

// One byte lane of the formula. All products are below 2^24, so the float sum
// is exact, and ⌊num / l⌋ (at most 255, l at most 65025) is exact by truncation
// of the correctly rounded quotient: its distance below the next integer is at
// least 1/l, more than a float's spacing below 256. The alpha lane (j & 3 = 3)
// takes div255(l); a colour lane with l = 0 (both alphas 0) keeps d.
template <class Mode>
KV_ALWAYS_INLINE void comp_lanes(uint8_t* out, const uint8_t* dst, const uint8_t* src, const uint8_t* la,
                                 const uint8_t* lb, int n) {
  for (int j = 0; j < n; ++j) {
    u16 d = dst[j], s = src[j], a = la[j], b = lb[j];
    u16 m = Mode::f(d, s);
    u16 t1 = u16(a * m + (255 - a) * s);
    u16 t2 = u16(d * a);
    u16 l = u16(255 * a + b * (255 - a));
    float num = float(b) * float(t1) + float(255 - b) * float(t2);
    u16 q = u16(int(num / float(l | u16(l == 0))));
    u16 colour = l == 0 ? d : q;
    out[j] = uint8_t((j & 3) == 3 ? blend_fast::d255(l) : colour);
  }
}

template <class Mode>
KV_ALWAYS_INLINE void comp_family(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,
                                  const uint8_t* dst_table, const uint8_t* src_table) {
  alignas(64) uint8_t la[4 * block_pixels];
  alignas(64) uint8_t lb[4 * block_pixels];
  while (count > 0) {
    const int n = std::min(count, block_pixels);
    table_alphas(la, lb, dst, src, dst_table, src_table, n);
    comp_lanes<Mode>(out, dst, src, la, lb, 4 * n);
    out += 4 * n;
    dst += 4 * n;
    src += 4 * n;
    count -= n;
  }
}

}  // namespace

#define KV_COMP_KERNEL(name, mode)                                                                 \
  KV_KERNEL_CLONES void blend_run_##name(uint8_t* out, const uint8_t* dst, const uint8_t* src,   \
                                          int count, const uint8_t* dst_table,                    \
                                          const uint8_t* src_table) {                             \
    comp_family<blend_fast::mode>(out, dst, src, count, dst_table, src_table);                    \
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

// Colour is not separable: B comes per pixel from blend_mode::colr.
void blend_run_colr(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count, const uint8_t* dst_table,
                    const uint8_t* src_table) {
  for (int i = 0; i < count; ++i, out += 4, dst += 4, src += 4) {
    const int a = dst_table[dst[3]], b = src_table[src[3]];
    if (b == 0) {
      out[0] = dst[0], out[1] = dst[1], out[2] = dst[2], out[3] = uint8_t(a);
      continue;
    }
    int m[3];
    blend_mode::colr(dst, src, m);
    const int l = 255 * a + 255 * b - a * b;
    for (int c = 0; c < 3; ++c) out[c] = uint8_t((b * (a * m[c] + (255 - a) * src[c]) + dst[c] * (255 * a - a * b)) / l);
    out[3] = uint8_t(div255(l));
  }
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
    case colr: return blend_run_colr;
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
    alignas(16) uint8_t src_alpha[4 * n];
    lookup_run_spread(opacity_table, src_alpha, src + 3, 4, n);
    func->merge(dst, src, dst, src_alpha, dst + 3, 4, 4, 4, 3, n, func->index);
    return;
  }
  blend_run_by_key(dst, dst, src, n, identity_table, opacity_table, key);
}

}  // namespace paint
