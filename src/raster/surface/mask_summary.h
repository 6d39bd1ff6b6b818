// What each 16 × 16 block of an 8-bit mask bitmap holds: every byte 0, every
// byte 255, or anything else. The selection outline reads a block's state
// where it is uniform instead of the block's bytes, which on a large canvas
// would be read from memory for every view pass.
//
// The mask's writers keep it: each marks the bitmap pixels it changed, which
// makes the blocks under them mixed until refresh() reads them again. Mixed is
// always true to say, so a block marked and not yet refreshed costs a reader
// time, never a wrong answer; a uniform state is only ever stored from the
// bytes or by an operation that sets the whole block (fill, invert). Blocks
// at the bitmap's right and bottom edges cover only the bytes that exist.
//
// Marks and refreshes run on the thread that owns the picture; readers on
// other threads read the states while neither runs.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/bitmap/bitmap.h"

namespace paint {

class c_mask_summary {
public:
  static constexpr int shift = 4;  // blocks of 2^shift bitmap pixels a side
  static constexpr int side = 1 << shift;
  enum : uint8_t { zeros = 0, full = 1, mixed = 2 };

  // Describes a bitmap known to hold only zeros (a new, cleared one) without
  // reading it; null describes none (the next refresh reads its bitmap whole).
  void reset_zero(const c_bitmap<unsigned char>* bitmap);

  // The blocks meeting bitmap pixels [x, x + w) × [y, y + h) become mixed
  // until the next refresh.
  void mark(int x, int y, int w, int h);
  void mark_all();
  // After the bitmap's pixels in the rectangle were all set to value, or
  // replaced by 255 − themselves (invert): blocks inside the rectangle take
  // their new state at once, the ones it only meets are marked.
  void filled(int x, int y, int w, int h, uint8_t value);
  void inverted(int x, int y, int w, int h);

  // Reads the marked blocks again. A bitmap other than the one described, or
  // one whose size changed, is read whole.
  void refresh(const c_bitmap<unsigned char>* bitmap);

  // The summary is of this bitmap at its present size.
  bool describes(const c_bitmap<unsigned char>* bitmap) const {
    return bitmap && bitmap == bitmap_ && bitmap->width == width_ && bitmap->height == height_;
  }

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // Block (bx, by) covers bitmap pixels [16 bx, 16 bx + 16) × [16 by, 16 by + 16).
  uint8_t at(int bx, int by) const { return states_[size_t(by) * size_t(columns_) + size_t(bx)]; }
  const uint8_t* states() const { return states_.data(); }

  // A block's state from its bytes, the plain way.
  static uint8_t state_of(const c_bitmap<unsigned char>& bitmap, int bx, int by);

private:
  void resize_for(const c_bitmap<unsigned char>* bitmap);
  // Block ranges meeting a pixel rectangle, clipped; false when empty.
  bool blocks_of(int x, int y, int w, int h, int& bx0, int& by0, int& bx1, int& by1) const;

  const c_bitmap<unsigned char>* bitmap_ = nullptr;
  int width_ = 0, height_ = 0, columns_ = 0, rows_ = 0;
  std::vector<uint8_t> states_;
  std::vector<uint8_t> marked_;  // 1: to read again
  bool any_marked_ = false;
};

}  // namespace paint
