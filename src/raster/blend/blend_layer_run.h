// The run family of blend kernels: paints a source run of B, G, R, A pixels
// into a destination run under a separate alpha run, leaving the destination's
// alpha bytes alone. Per pixel i, with α = alpha[i × stride], each colour
// channel becomes
//     d = div255(α × B(d, s) + d × (255 − α))
// with B the mode function of the layer's key (blend_modes.h). The composition
// tree paints visible layers into a composite tile with it, and clipped layers
// onto their base.
//
// All kernels are reentrant: they touch only the runs they are given, so worker
// tasks may run them at once on disjoint runs. The mode is dispatched once per
// run, never per pixel.
#pragma once

#include <cstdint>

#include "raster/blend/blend_func_data.h"

namespace paint {

// (destination, source, alpha run, alpha stride, pixel count)
using blend_layer_kernel = void (*)(uint8_t* dst, const uint8_t* src, const uint8_t* alpha,
                                    int alpha_stride, int count);

// A plug-in function (when func is set) paints the run and nothing else happens;
// otherwise the kernel of the key does ("norm" and "qass" use blend_normal); a
// key outside the table leaves the destination unchanged.
void blend_layer_run(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride,
                     int count, uint32_t key, const c_blend_func_data* func);

// blend_layer_run at a layer opacity o (0 … 255): every α is first taken to
// ⌊α o / 255⌋, the entry of the layer's opacity table, inside the kernel (a
// multiply, no lookup pass); o = 255 is blend_layer_run. A plug-in function is
// given those alphas as a packed run.
void blend_layer_run_faded(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride,
                           int count, int opacity, uint32_t key, const c_blend_func_data* func);

// blend_layer_run_faded with the destination's pixels read from under and
// the result written to dst (under may be dst, or another run of count
// pixels that does not overlap it): dst becomes under painted with the run.
void blend_layer_run_faded_onto(uint8_t* dst, const uint8_t* under, const uint8_t* src, const uint8_t* alpha,
                                int alpha_stride, int count, int opacity, uint32_t key,
                                const c_blend_func_data* func);

// The kernel of a key; "norm" and "qass" give blend_normal; null for a key
// outside the table.
blend_layer_kernel blend_layer_kernel_by_key(uint32_t key);

// Normal mode. The SIMD form, d = div255(d × (255 − α) + s × α), runs when the
// processor has SSE2 and the SIMD level (parameter 30600) is above 3; it is a
// vectorised loop that takes aligned and unaligned runs alike, so
// blend_normal_unaligned is the same form under its own name. Else, and always
// in a format without the SIMD form (the grey edition: both entries), the plain
// form runs:
//     d = d + (((s − d) × α × 257 + 256) >> 16)   (shift rounding down)
// which is one above the SIMD form for 16193 of the 2^24 (d, s, α) and never
// below it. Both forms stay in use and give the results they always gave; the
// destination alpha byte is left alone by both. Any count is handled, not only
// multiples of four.
void blend_normal(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride,
                  int count);
void blend_normal_unaligned(uint8_t* dst, const uint8_t* src, const uint8_t* alpha,
                            int alpha_stride, int count);
void blend_normal_plain(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride,
                        int count);

// One kernel for each separable mode (raster/blend/blend_modes.inc) and one for colour.
#define KV_BLEND_MODE(name, text)                                                                       \
  void blend_layer_run_##name(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride, \
                              int count);
#include "raster/blend/blend_modes.inc"
void blend_layer_run_colr(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride, int count);

// The opacity o whose table (entries ⌊i o / 255⌋) this is, else −1. The
// lookups below and the compositing family's alpha tables use it to multiply
// instead of looking up.
int opacity_of_table(const uint8_t* table);

// output[i] = table[alpha[i × stride]], output packed.
void lookup_run(const uint8_t* table, uint8_t* out, const uint8_t* alpha, int alpha_stride, int count);
// The same, but output i is written at out[i × stride].
void lookup_run_spread(const uint8_t* table, uint8_t* out, const uint8_t* alpha, int alpha_stride,
                       int count);

}  // namespace paint
