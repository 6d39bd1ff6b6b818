// Row kernels that bring work-surface pixels (be_pixel, 16 bits a channel)
// back to the 8-bit pixels of the layer tiles at the end of a stroke: the
// high byte of each channel.
//
// Each has a plain form and, where the processor runs AVX-512 (F, BW, VL), a
// vector form with the same bytes; *_in_form runs a chosen form for the tests.
#pragma once

#include <cstdint>

#include "raster/surface/be_bitmap.h"

namespace paint {

// The colour format: out[4i] = b >> 8, out[4i + 1] = g >> 8, out[4i + 2] =
// r >> 8, out[4i + 3] = a >> 8 for pixels i = 0 … n − 1. Writes exactly 4n
// bytes, reads the n pixels.
void surface_row_to_bgra(uint8_t* out, const be_pixel* in, int n);

// The grey format: out[2i] = b >> 8 (the grey), out[2i + 1] = a >> 8. Writes
// exactly 2n bytes, reads the n pixels.
void surface_row_to_grey(uint8_t* out, const be_pixel* in, int n);

// The forms: 0 the plain one, 1 AVX-512. False, doing nothing, for a form the
// processor does not run.
bool surface_row_to_bgra_in_form(int form, uint8_t* out, const be_pixel* in, int n);
bool surface_row_to_grey_in_form(int form, uint8_t* out, const be_pixel* in, int n);

}  // namespace paint
