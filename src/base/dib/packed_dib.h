// A packed device-independent bitmap as it lies in one memory block on the
// clipboard: a header, for 8 bits a colour table, for bit-field compression
// behind a 40-byte header the three colour masks, then the pixel rows (the
// bottom row first unless the height is negative), each padded to 4 bytes.
//
// The block may come from any program, so nothing in it is trusted: the
// header must be one of the three sizes in use (40, 108 or 124 bytes), the
// sides 1 … 30000, the compression none (0) or bit fields (3), the colours
// used at most 256, and the table, masks and rows must lie inside the block.
// The masks are not interpreted: 32-bit pixels are B, G, R, A and 24-bit
// pixels B, G, R.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace paint {

class c_dib_view;

struct c_packed_dib {
  int width = 0;
  int height = 0;  // always positive
  bool top_down = false;
  int bits_per_pixel = 0;
  int64_t stride = 0;                // bytes of one row
  const uint8_t* pixels = nullptr;   // the first row in the block
  const uint8_t* colours = nullptr;  // the colour table (8 bits), B, G, R, reserved
  int colour_count = 0;
};

// Reads the block's layout; false (out untouched) for a block that breaks any
// rule above. Depths other than 8, 24 and 32 bits pass with their rows checked
// as far as the header tells their size.
bool parse_packed_dib(const void* data, size_t size, c_packed_dib& out);

// The image as a bottom-up DIB the class library's views take: a 40-byte
// header with the full 256-entry table, and the rows, copied into bottom-up
// order only when the block holds them top-down. It refers to the block's
// memory otherwise, so the block must outlive it.
class c_packed_dib_view {
public:
  explicit c_packed_dib_view(const c_packed_dib& dib);
  // Attaches a view of the matching depth.
  void attach(c_dib_view& view);

private:
  std::vector<uint8_t> info_;   // BITMAPINFO with 256 colours
  std::vector<uint8_t> rows_;   // bottom-up copy of top-down rows
  uint8_t* bits_ = nullptr;
};

}  // namespace paint
