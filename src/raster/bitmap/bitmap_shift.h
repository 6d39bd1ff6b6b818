// A window into a c_bitmap<unsigned char> at an offset. The picture's selection
// is such a window onto a bitmap with margins. The window need not fit its
// bitmap: a negative offset lets a small bitmap back only part of a large
// window (the outline fill's mask keeps canvas addressing over just its
// bounding box). Plain pixel access does not check; covers() tells which
// pixels are backed, and the block tests read only those.
#pragma once

#include <cstdint>

#include "raster/bitmap/bitmap.h"
#include "raster/tiles/tile.h"

namespace paint {

template <class T>
class c_bitmap_shift;

template <>
class c_bitmap_shift<unsigned char> {
public:
  c_bitmap<unsigned char>* bitmap;
  int32_t x, y;          // offset of the window in the bitmap
  unsigned char* data;   // bitmap data + y × bitmap width + x
  int32_t width, height; // of the window
  int32_t row_bytes;     // the bitmap's width
  uint8_t owns;          // the window deletes the bitmap when it is destroyed

  c_bitmap_shift(c_bitmap<unsigned char>* bitmap, int x, int y, int width, int height, bool owns);
  virtual ~c_bitmap_shift();
  c_bitmap_shift(const c_bitmap_shift&) = delete;
  c_bitmap_shift& operator=(const c_bitmap_shift&) = delete;

  unsigned char* row(int yy) { return data + yy * row_bytes; }
  const unsigned char* row(int yy) const { return data + yy * row_bytes; }
  unsigned char at(int xx, int yy) const { return data[yy * row_bytes + xx]; }
  // (xx, yy) lies in the window and in the bitmap behind it.
  bool covers(int xx, int yy) const {
    return xx >= 0 && yy >= 0 && xx < width && yy < height && xx + x >= 0 && yy + y >= 0 &&
           xx + x < bitmap->width && yy + y < bitmap->height;
  }

  // Both clipped to the window and to the bitmap behind it.
  bool is_block_empty(int column, int row) const;
  bool block_has_pixels(int column, int row) const { return !is_block_empty(column, row); }

  // The first or last row, the smallest or largest column holding a non-zero
  // byte; −1 when there is none.
  int first_used_row() const;
  int first_used_column() const;
  int last_used_column() const;
  int last_used_row() const;

  // Over the overlap of the two sizes, from the top-left corners: every pixel
  // of the bitmap becomes the larger of itself and the window's (max_into), or
  // the window's (copy_to).
  void max_into(c_bitmap<unsigned char>& target) const;
  void copy_to(c_bitmap<unsigned char>& target) const;

  // Blocks of tile positions: the 64×64 block at (64 × column, 64 × row),
  // clipped to the window's width and height. block_to_tile writes the block
  // into a one-channel tile that has a block (bytes past the clip are 0);
  // tile_to_block writes the tile's pixels back (a tile without pixels as 0).
  void block_to_tile(int column, int row, t_tile<64, 1>* tile) const;
  void tile_to_block(int column, int row, const t_tile<64, 1>* tile);
  // The clipped block holds a non-zero byte.
  bool block_any(int column, int row) const { return block_has_pixels(column, row); }
  // Against a bitmap of the window's size: the clipped block differs, or the
  // window's block takes the bitmap's bytes.
  bool block_differs(const c_bitmap<unsigned char>& other, int column, int row) const;
  void copy_block(const c_bitmap<unsigned char>& other, int column, int row);
};

}  // namespace paint
