// The compositing family of blend kernels: combines two straight-alpha runs of
// B, G, R, A pixels, each alpha first passed through a 256-entry table, and
// writes colour and alpha. Per pixel, with a = dst_table[destination A] and
// b = src_table[source A]:
//   b = 0:  output colour = destination colour, output alpha = a;
//   else:   l = 255a + 255b − ab,
//           colour = ⌊(b (a B(d, s) + (255 − a) s) + d (255a − ab)) / l⌋,
//           alpha = div255(l).
// It serves folder tiles and the merging of layers. The output may be the
// destination run itself. Reentrant like the run family; one dispatch per run.
#pragma once

#include <cstdint>

#include "raster/blend/blend_func_data.h"

namespace paint {

// Entry i = i: passes an alpha unchanged.
extern const uint8_t identity_table[256];

// (output, destination, source, count, destination alpha table, source alpha table)
using blend_run_kernel = void (*)(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,
                                  const uint8_t* dst_table, const uint8_t* src_table);

// Any key outside the table, "norm" and "qass" included, uses the normal kernel.
void blend_run_by_key(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,
                      const uint8_t* dst_table, const uint8_t* src_table, uint32_t key);
blend_run_kernel blend_run_kernel_by_key(uint32_t key);

void blend_run_normal(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count, const uint8_t* dst_table, const uint8_t* src_table);
// One kernel for each separable mode (raster/blend/blend_modes.inc) and one for colour.
#define KV_BLEND_MODE(name, text)                                                        \
  void blend_run_##name(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count, \
                        const uint8_t* dst_table, const uint8_t* src_table);
#include "raster/blend/blend_modes.inc"
void blend_run_colr(uint8_t* out, const uint8_t* dst, const uint8_t* src, int count, const uint8_t* dst_table, const uint8_t* src_table);

// For tests: the kernel of a key (any key outside the table: normal) in one
// form, whichever the processor would be given: 0 per pixel, 1 AVX2
// (normal only), 2 AVX-512 gathering bytes with packs and shuffles, 3 AVX-512
// with byte permutes (VBMI), 4 the colour mode composited as its values are
// found (colour key only, byte dot products). False where the processor lacks
// the form.
bool blend_run_in_form(int form, uint32_t key, uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,
                       const uint8_t* dst_table, const uint8_t* src_table);

// Straight-alpha "over": with a_o, a_u the over and under alphas, a_o = 0 copies
// the under pixel; else D = 255 (a_o + a_u) − a_u a_o, each channel
// ⌊(255 a_o C_o + 255 a_u C_u − a_u a_o C_u) / D⌋ and alpha div255(D): the
// normal kernel with identity tables. The output may be the under run.
void blend_over_run(uint8_t* out, const uint8_t* under, const uint8_t* over, int count);
void blend_over_run_in_place(uint8_t* under, const uint8_t* over, int count);

// Composites a whole 4096-pixel source tile over a destination tile in place
// with a layer's mode: the plug-in's merge function when func has one (source
// alpha through the opacity table, spread at stride 4), else blend_run_by_key
// with the identity table for the destination and the opacity table for the
// source.
void blend_tile_by_layer(uint8_t* dst, const uint8_t* src, uint32_t key, const uint8_t* opacity_table,
                         const c_blend_func_data* func);
// The same for a layer's opacity table given by its opacity o (entries
// ⌊α o / 255⌋): the kernel multiplies instead of looking alphas up.
void blend_tile_by_layer_faded(uint8_t* dst, const uint8_t* src, uint32_t key, int opacity,
                               const c_blend_func_data* func);
// blend_tile_by_layer_faded onto a clear tile (every byte 0), which dst need
// not hold: with a = 0 every mode gives the source's colour with alpha
// b = ⌊α o / 255⌋, and a clear pixel where b = 0. A plug-in's merge function
// is given the tile cleared.
void blend_tile_by_layer_faded_over_clear(uint8_t* dst, const uint8_t* src, uint32_t key, int opacity,
                                          const c_blend_func_data* func);

}  // namespace paint
