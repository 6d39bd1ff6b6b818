// The work surface's pixel plane: 16 bits a channel with a one-pixel border on
// every side, so that neighbourhood code needs no edge tests. Row −1 and row
// height, and column −1 and column width of every row, are the border.
#pragma once

#include <cstdint>

namespace paint {

// One pixel, 12 bytes.
struct be_pixel {
  uint16_t a, b, g, r;  // value × 256
  uint8_t flag0, flag1;  // the brush engine's stroke flags; cleared when a tile is loaded
  uint8_t aux;           // the sub-current layer's alpha, or the stroke stamp while marking
  uint8_t unused;
};
static_assert(sizeof(be_pixel) == 12, "the work surface's pixels are 12 bytes");

class be_bitmap {
public:
  be_pixel** row_blocks;  // height + 2 blocks of width + 2 pixels, one after another in pixels
  be_pixel* pixels;       // the owned plane that holds the row blocks
  be_pixel** row_ptrs;    // height + 2 pointers, each to the second pixel of its block
  be_pixel** row_table;   // row_ptrs + 1: row_table[−1] … row_table[height] are valid
  int32_t width;
  int32_t height;
  int32_t row_count;   // height + 2
  int32_t row_length;  // width + 2 pixels
  // The plane was backed with memory ahead of its first writes (a picture
  // made ready to paint); a new plane starts unbacked.
  bool backed = false;

  // The pixels are not cleared. Negative sizes throw "error"; memory that
  // cannot be had kv_bad_alloc (nothing is left allocated).
  be_bitmap(int width, int height);
  virtual ~be_bitmap();
  be_bitmap(const be_bitmap&) = delete;
  be_bitmap& operator=(const be_bitmap&) = delete;

  // Row y, −1 … height; pixel x of it, −1 … width.
  be_pixel* row(int y) const { return row_table[y]; }
  be_pixel& at(int x, int y) const { return row_table[y][x]; }
};

}  // namespace paint
