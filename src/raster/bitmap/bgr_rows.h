// Row kernels of the flattened image and its reduced copies, which hold
// 3-byte B, G, R pixels: packing composed 4-byte pixels into such a row, and
// halving two such rows into one.
//
// Each has a plain form and, where the processor runs AVX-512 (F, BW, VL), a
// vector form with the same bytes; *_in_form runs a chosen form for the tests.
#pragma once

#include <cstdint>

namespace paint {

// out[3i + c] = in[4i + c] for pixels i = 0 … n − 1, channels c = 0 … 2: the
// alpha byte is dropped. Writes exactly 3n bytes, reads 4n.
void pack_bgr_row(uint8_t* out, const uint8_t* in, int n);

// out[3x + c] = (a[6x + c] + a[6x + 3 + c] + b[6x + c] + b[6x + 3 + c]) >> 2
// for x = 0 … n − 1: each pixel the mean of a 2 × 2 block of the rows a and b
// below each other, per channel, rounded down. Writes 3n bytes, reads 6n of
// each row.
void reduce_bgr_rows(uint8_t* out, const uint8_t* a, const uint8_t* b, int n);

// The forms: 0 the plain one, 1 the baseline's fastest (words for packing;
// the plain form again for reducing), 2 AVX-512. False, doing nothing, for a
// form the processor does not run.
bool pack_bgr_row_in_form(int form, uint8_t* out, const uint8_t* in, int n);
bool reduce_bgr_rows_in_form(int form, uint8_t* out, const uint8_t* a, const uint8_t* b, int n);

}  // namespace paint
