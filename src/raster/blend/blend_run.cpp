#include "raster/blend/blend_run.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "raster/blend/blend_fast_modes.h"
#include "raster/blend/blend_key.h"
#include "raster/blend/blend_layer_run.h"
#include "raster/blend/blend_modes.h"
#include "raster/blend/blend_run_forms.h"
#include "raster/blend/colr_steps.h"
#include "raster/pixel_format.h"

namespace paint {

alignas(64) const uint8_t identity_table[256] = {
#define R16(b) b, b + 1, b + 2, b + 3, b + 4, b + 5, b + 6, b + 7, b + 8, b + 9, b + 10, b + 11, b + 12, b + 13, b + 14, b + 15
    R16(0), R16(16), R16(32), R16(48), R16(64), R16(80), R16(96), R16(112),
    R16(128), R16(144), R16(160), R16(176), R16(192), R16(208), R16(224), R16(240)
#undef R16
};

namespace {

using namespace blend_forms;

// The build's pixel: colour bytes (three, or the grey alone) then alpha.
constexpr int bpp = pixel_bytes, colours = pixel_format::colours;
static_assert(colours == bpp - 1 && pixel_format::alpha == colours, "comp_pixels takes the alpha byte last");

constexpr int block_pixels = 256;

// An alpha table that is an opacity's (the identity is 255's) is applied as
// that multiply; −1 for any other table.
int table_opacity(const uint8_t* table) { return table == identity_table ? 255 : opacity_of_table(table); }

// B(d, s) over every byte of a block (the alpha bytes' values go unused).
template <class Mode>
KV_ALWAYS_INLINE void mode_bytes(uint8_t* m, const uint8_t* d, const uint8_t* s, int bytes) {
  for (int j = 0; j < bytes; ++j) m[j] = uint8_t(Mode::f(d[j], s[j]));
}

// The forms of comp_pixels: per pixel; 8 pixels a step (normal only); 16 a
// step, packing bytes with shuffles or with byte permutes; the colour mode's
// values composited in the steps that find them (colour only, see
// colr_comp_fused).
enum class comp_form { plain, avx2, wide_packs, wide_permutes, colr_fused };

// The widest form the processor runs for this build's pixels.
template <class Mode>
comp_form machine_comp_form() {
#if KV_HAVE_AVX2
  if constexpr (bpp == 4) {
    if (std::is_same_v<Mode, given_values> && blend_mode::colr_has_byte_dot_products()) return comp_form::colr_fused;
    if (kv_cpu_has_avx512()) return has_byte_permutes() ? comp_form::wide_permutes : comp_form::wide_packs;
    if (std::is_same_v<Mode, blend_fast::normal> && has_avx2_fma()) return comp_form::avx2;
  }
#endif
  return comp_form::plain;
}

KV_ALWAYS_INLINE bool is_wide(comp_form form) {
  return form == comp_form::wide_packs || form == comp_form::wide_permutes;
}

// Each separable mode's B the wide forms find in their own lanes (no block of
// B); normal has none, the colour mode's comes in a block.
template <class Mode>
constexpr wide_mode wide_mode_of = wide_mode::given;
#define KV_BLEND_MODE(name, text) \
  template <>                     \
  constexpr wide_mode wide_mode_of<blend_fast::name> = wide_mode::name;
#include "raster/blend/blend_modes.inc"

// B over a block for the form, unless the form finds it itself.
template <class Mode, class ModeValues>
KV_ALWAYS_INLINE void block_mode_values(comp_form form, ModeValues& mode_values, uint8_t* m, const uint8_t* dst,
                                        const uint8_t* src, int n) {
  if (wide_mode_of<Mode> != wide_mode::given && is_wide(form)) return;
  mode_values(m, dst, src, n);
}

// comp_pixels in the given form, which the processor runs.
template <class Mode, bool Looked>
KV_ALWAYS_INLINE void comp_pixels_in(comp_form form, uint8_t* out, const uint8_t* dst, const uint8_t* src,
                                     const uint8_t* m, const uint8_t* a_looked, const uint8_t* b_looked, int n,
                                     int dst_opacity, int src_opacity) {
#if KV_HAVE_AVX2
  if constexpr (bpp == 4) {
    constexpr bool normal = std::is_same_v<Mode, blend_fast::normal>;
    constexpr wide_mode mode = wide_mode_of<Mode>;
    if (form == comp_form::wide_permutes) {
      comp_pixels_wide<normal, Looked, true, mode>(out, dst, src, m, a_looked, b_looked, n, dst_opacity, src_opacity);
      return;
    }
    if (form == comp_form::wide_packs) {
      comp_pixels_wide<normal, Looked, false, mode>(out, dst, src, m, a_looked, b_looked, n, dst_opacity, src_opacity);
      return;
    }
    if constexpr (normal) {
      if (form == comp_form::avx2) {
        comp_normal_avx2<Looked>(out, dst, src, a_looked, b_looked, n, dst_opacity, src_opacity);
        return;
      }
    }
  }
#endif
  comp_pixels<bpp, Mode, Looked>(out, dst, src, m, a_looked, b_looked, n, dst_opacity, src_opacity);
}

// Any alpha table that is not an opacity's: both alphas looked up first.
KV_ALWAYS_INLINE void look_up_alphas(uint8_t* a, uint8_t* b, const uint8_t* dst, const uint8_t* src, int n,
                                     const uint8_t* dst_table, const uint8_t* src_table) {
  for (int i = 0; i < n; ++i) {
    a[i] = dst_table[dst[bpp * i + colours]];
    b[i] = src_table[src[bpp * i + colours]];
  }
}

// Blocks over a clear destination (every a = 0): P = R = 0, so each pixel is
// the source's colour with alpha b, or the destination's colour with alpha 0
// where b = 0.
KV_ALWAYS_INLINE void comp_over_clear(uint8_t* out, const uint8_t* dst, const uint8_t* src, int n,
                                      int src_opacity) {
  constexpr uint32_t colour_bits = (1u << 8 * colours) - 1;
  for (int i = 0; i < n; ++i) {
    const uint32_t dw = load_pixel<bpp>(dst + bpp * i), sw = load_pixel<bpp>(src + bpp * i);
    const uint32_t b = uint32_t(div255(int32_t(sw >> 8 * colours & 255) * src_opacity));
    const uint32_t o = b ? (sw & colour_bits) | b << 8 * colours : dw & colour_bits;
    std::memcpy(out + bpp * i, &o, bpp);
  }
}

// The kernels' common body: both tables, or neither (null) where the
// opacities stand for them. ModeValues(m, dst, src, n) fills a block's B (the
// colour mode's from blend_mode::colr_pixels), before the output, which may be
// the destination, is written. Blocks whose alphas make the formula simpler
// (a clear destination, a clear source composited in place) take those forms,
// with the same bytes.
template <class Mode, class ModeValues>
KV_ALWAYS_INLINE void comp_blocks(comp_form form, uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,
                                  const uint8_t* dst_table, const uint8_t* src_table, int dst_opacity,
                                  int src_opacity, ModeValues mode_values) {
  constexpr bool normal = std::is_same_v<Mode, blend_fast::normal>;
  if ((normal || wide_mode_of<Mode> != wide_mode::given) && is_wide(form) && !dst_table) {
    // The wide forms find clear blocks of 16 themselves, and ask for the
    // lines ahead of their run themselves.
    comp_pixels_in<Mode, false>(form, out, dst, src, nullptr, nullptr, nullptr, count, dst_opacity, src_opacity);
    return;
  }
  alignas(64) uint8_t m[4 * block_pixels];
  alignas(64) uint8_t a[block_pixels], b[block_pixels];
  while (count > 0) {
    const int n = std::min(count, block_pixels);
    // Whole layers stream through here: asking for the lines two blocks ahead
    // keeps the loads from waiting on memory (prefetches past the run's end
    // are harmless).
    for (int i = 0; i < bpp * block_pixels; i += 64) {
      __builtin_prefetch(src + 2 * bpp * block_pixels + i);
      __builtin_prefetch(dst + 2 * bpp * block_pixels + i);
    }
    if (dst_table) {
      if constexpr (!normal) block_mode_values<Mode>(form, mode_values, m, dst, src, n);
      look_up_alphas(a, b, dst, src, n, dst_table, src_table);
      comp_pixels_in<Mode, true>(form, out, dst, src, m, a, b, n, 255, 255);
    } else {
      // The alphas' bits found in any pixel, whole words at a time.
      uint32_t any_d = 0, any_s = 0;
      for (int i = 0; i < n; ++i)
        any_d |= load_pixel<bpp>(dst + bpp * i), any_s |= load_pixel<bpp>(src + bpp * i);
      const int any_under = int(any_d >> 8 * colours & 255), any_over = int(any_s >> 8 * colours & 255);
      const bool clear = !(any_under && dst_opacity);
      if (!(any_over && src_opacity) && out == dst && dst_opacity == 255) {
        // Every b = 0 in place: colour d and alpha a, as they are.
      } else if (clear) {
        comp_over_clear(out, dst, src, n, src_opacity);
      } else {
        if constexpr (!normal) block_mode_values<Mode>(form, mode_values, m, dst, src, n);
        comp_pixels_in<Mode, false>(form, out, dst, src, m, nullptr, nullptr, n, dst_opacity, src_opacity);
      }
    }
    out += bpp * n;
    dst += bpp * n;
    src += bpp * n;
    count -= n;
  }
}

template <class Mode>
KV_ALWAYS_INLINE void comp_family_in(comp_form form, uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,
                                     const uint8_t* dst_table, const uint8_t* src_table, int dst_opacity,
                                     int src_opacity) {
  comp_blocks<Mode>(form, out, dst, src, count, dst_table, src_table, dst_opacity, src_opacity,
                    [](uint8_t* m, const uint8_t* d, const uint8_t* s, int n) { mode_bytes<Mode>(m, d, s, bpp * n); });
}

template <class Mode>
KV_ALWAYS_INLINE void comp_family(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,
                                  const uint8_t* dst_table, const uint8_t* src_table, int dst_opacity,
                                  int src_opacity) {
  comp_family_in<Mode>(machine_comp_form<Mode>(), out, dst, src, count, dst_table, src_table, dst_opacity,
                       src_opacity);
}

}  // namespace

// One AVX-512, one AVX2 and one baseline form of each kernel; the arithmetic
// is the same, only the vector width differs. Each kernel takes both tables
// and the opacities that stand for them (see comp_blocks); the exported names
// turn opacity tables into opacities.
using faded_comp_kernel = void (*)(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,
                                   const uint8_t* dst_table, const uint8_t* src_table, int dst_opacity,
                                   int src_opacity);

namespace {
// Calls a kernel with the tables as opacities where they are opacity tables.
void run_with_tables(faded_comp_kernel kernel, uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,
                     const uint8_t* dst_table, const uint8_t* src_table) {
  const int dst_opacity = table_opacity(dst_table), src_opacity = table_opacity(src_table);
  if (dst_opacity >= 0 && src_opacity >= 0)
    kernel(out, dst, src, count, nullptr, nullptr, dst_opacity, src_opacity);
  else
    kernel(out, dst, src, count, dst_table, src_table, 255, 255);
}
}  // namespace

#define KV_COMP_PARAMS                                                                                 \
  (uint8_t * out, const uint8_t* dst, const uint8_t* src, int count, const uint8_t* dst_table,         \
   const uint8_t* src_table, int dst_opacity, int src_opacity)
#define KV_COMP_ARGS (out, dst, src, count, dst_table, src_table, dst_opacity, src_opacity)

#define KV_COMP_KERNEL(name, mode)                                                                      \
  namespace {                                                                                           \
  KV_BLEND_FORMS(void, faded_##name, KV_COMP_PARAMS, KV_COMP_ARGS, comp_family<blend_fast::mode>)       \
  }                                                                                                     \
  void blend_run_##name(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,                \
                        const uint8_t* dst_table, const uint8_t* src_table) {                           \
    run_with_tables(faded_##name, out, dst, src, count, dst_table, src_table);                         \
  }

// Normal's kernel, and that of each separable mode (raster/blend/blend_modes.inc).
KV_COMP_KERNEL(normal, normal)
#define KV_BLEND_MODE(name, text) KV_COMP_KERNEL(name, name)
#include "raster/blend/blend_modes.inc"

#undef KV_COMP_KERNEL

// Colour is not separable: B comes per block from blend_mode::colr_pixels. The
// grey edition has no colour mode and composites such a layer as normal.
namespace {

KV_ALWAYS_INLINE void colr_comp_in(comp_form form, uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,
                                   const uint8_t* dst_table, const uint8_t* src_table, int dst_opacity,
                                   int src_opacity) {
  if constexpr (!pixel_format::has_colour_mode) {
    faded_normal(out, dst, src, count, dst_table, src_table, dst_opacity, src_opacity);
  } else {
    // Reached in colour only, where pixels are B, G, R, A.
#if KV_HAVE_AVX2
    if (form == comp_form::colr_fused) {
      if (!dst_table) {
        colr_comp_fused(out, dst, src, count, dst_opacity, src_opacity);
        return;
      }
      // Looked-up alphas: the values through a block, as the other modes.
      form = has_byte_permutes() ? comp_form::wide_permutes : comp_form::wide_packs;
    }
#endif
    comp_blocks<given_values>(form, out, dst, src, count, dst_table, src_table, dst_opacity, src_opacity,
                              [](uint8_t* m, const uint8_t* d, const uint8_t* s, int n) {
                                blend_mode::colr_pixels(d, s, m, n);
                              });
  }
}

KV_ALWAYS_INLINE void colr_comp(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,
                                const uint8_t* dst_table, const uint8_t* src_table, int dst_opacity,
                                int src_opacity) {
  colr_comp_in(machine_comp_form<given_values>(), out, dst, src, count, dst_table, src_table, dst_opacity,
               src_opacity);
}

KV_BLEND_FORMS(void, faded_colr, KV_COMP_PARAMS, KV_COMP_ARGS, colr_comp)

#undef KV_COMP_PARAMS
#undef KV_COMP_ARGS

faded_comp_kernel faded_comp_kernel_by_key(uint32_t key) {
  using namespace blend_keys;
  switch (key) {
    case colr: return faded_colr;
#define KV_BLEND_MODE(name, text) \
  case blend_keys::name: return faded_##name;
#include "raster/blend/blend_modes.inc"
    default: return faded_normal;
  }
}
}  // namespace

void blend_run_colr(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count, const uint8_t* dst_table,
                    const uint8_t* src_table) {
  run_with_tables(faded_colr, out, dst, src, count, dst_table, src_table);
}

bool blend_run_in_form(int form, uint32_t key, uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,
                       const uint8_t* dst_table, const uint8_t* src_table) {
  const bool normal = key != blend_keys::colr && !blend_mode_by_key(key);
  comp_form f = comp_form::plain;
  switch (form) {
    case 0: break;
#if KV_HAVE_AVX2
    case 1:
      if (bpp != 4 || !normal || !has_avx2_fma()) return false;
      f = comp_form::avx2;
      break;
    case 2:
    case 3:
      if (bpp != 4 || !kv_cpu_has_avx512() || (form == 3 && !has_byte_permutes())) return false;
      f = form == 3 ? comp_form::wide_permutes : comp_form::wide_packs;
      break;
    case 4:
      if (bpp != 4 || key != blend_keys::colr || !blend_mode::colr_has_byte_dot_products()) return false;
      f = comp_form::colr_fused;
      break;
#endif
    default: return false;
  }
  int dst_opacity = table_opacity(dst_table), src_opacity = table_opacity(src_table);
  if (dst_opacity < 0 || src_opacity < 0)
    dst_opacity = src_opacity = 255;
  else
    dst_table = src_table = nullptr;
  switch (key) {
#define KV_BLEND_MODE(name, text)                                                                                 \
  case blend_keys::name:                                                                                          \
    comp_family_in<blend_fast::name>(f, out, dst, src, count, dst_table, src_table, dst_opacity, src_opacity);   \
    break;
#include "raster/blend/blend_modes.inc"
    case blend_keys::colr: colr_comp_in(f, out, dst, src, count, dst_table, src_table, dst_opacity, src_opacity); break;
    default:
      comp_family_in<blend_fast::normal>(f, out, dst, src, count, dst_table, src_table, dst_opacity, src_opacity);
  }
  return true;
}

blend_run_kernel blend_run_kernel_by_key(uint32_t key) {
  using namespace blend_keys;
  switch (key) {
    case colr: return pixel_format::has_colour_mode ? blend_run_colr : blend_run_normal;
#define KV_BLEND_MODE(name, text) \
  case blend_keys::name: return blend_run_##name;
#include "raster/blend/blend_modes.inc"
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
  faded_comp_kernel_by_key(key)(dst, dst, src, n, nullptr, nullptr, 255, opacity);
}

namespace {
// The source's colour with alpha b = ⌊α o / 255⌋, all 0 where b = 0.
KV_ALWAYS_INLINE void source_over_clear(uint8_t* dst, const uint8_t* src, int count, int opacity) {
  constexpr uint32_t colour_bits = (1u << 8 * colours) - 1;
  const blend_fast::u16 o = blend_fast::u16(opacity);
  for (int i = 0; i < count; ++i) {
    const uint32_t sw = load_pixel<bpp>(src + bpp * i);
    const uint32_t b = blend_fast::d255(blend_fast::u16((sw >> 8 * colours & 255) * o));
    const uint32_t w = b ? (sw & colour_bits) | b << 8 * colours : 0;
    std::memcpy(dst + bpp * i, &w, bpp);
  }
}
KV_BLEND_FORMS(void, over_clear, (uint8_t * dst, const uint8_t* src, int count, int opacity),
               (dst, src, count, opacity), source_over_clear)
}  // namespace

void blend_tile_by_layer_faded_over_clear(uint8_t* dst, const uint8_t* src, uint32_t key, int opacity,
                                          const c_blend_func_data* func) {
  constexpr int n = 4096;
  if (func && func->merge) {
    std::memset(dst, 0, size_t(bpp) * n);
    blend_tile_by_layer_faded(dst, src, key, opacity, func);
    return;
  }
  over_clear(dst, src, n, std::clamp(opacity, 0, 255));
}

}  // namespace paint
