// The tiles' run-length code (not PackBits).
//
// A plane is `count` byte elements taken every `stride` bytes (stride 4 walks one
// channel of a colour tile). Packed data is a series of items, each opened by a
// control byte c read as signed 8-bit:
//    1 … 127   c, v          v repeated c times
//   −1 … −127  c, −c bytes   the bytes copied as they are
//    0         c, v          nothing output; two bytes consumed (never written)
//   −128       c, 128 bytes  128 bytes copied (never written)
// Planes are stored back to back without lengths: each decodes to exactly
// `count` elements.
#pragma once

#include <cstdint>

namespace paint {

// Elements equal to the one at p, counted from p stepping by stride while before
// end; at least 1 (p must be before end).
int rle_run_length(const uint8_t* p, const uint8_t* end, int stride);

// With x0 at p and x1, x2 … the following elements before end: the smallest
// k ≥ 1 with x(k) == x(k−1); without such a pair, the elements from p to end
// minus one; 0 when p is at end.
int rle_literal_length(const uint8_t* p, const uint8_t* end, int stride);

// Bytes rle_pack would write for the plane.
int rle_packed_size(const uint8_t* plane, int count, int stride);

// Packs the plane into out (rle_packed_size bytes); returns the bytes written.
// Alternates a run (split into items of at most 127) and a literal stretch
// (items of at most 127 bytes) until the plane is consumed.
int rle_pack(uint8_t* out, const uint8_t* plane, int count, int stride);

// Decodes one plane of count elements from packed, which holds `available`
// bytes, into out at the stride; returns the packed bytes consumed. Packed data
// that ends early or whose item runs past count elements throws "error"; nothing
// is ever written outside the count elements of out.
int rle_unpack(uint8_t* out, const uint8_t* packed, int available, int count, int stride);

}  // namespace paint
