/*
 * Keeps a small grid of block states in step with a mask bitmap. Writers report rectangles, which
 * are clipped and turned into block ranges; touched blocks become mixed and marked, while fills
 * and inversions settle wholly covered blocks without reading bytes. A refresh then rereads just
 * the marked blocks, or the whole bitmap when its address or size differs from the one described.
 */
#include "raster/surface/mask_summary.h"

#include <algorithm>

namespace paint {

void c_mask_summary::resize_for(const c_bitmap<unsigned char>* bitmap) {
  bitmap_ = bitmap;
  width_ = bitmap ? bitmap->width : 0;
  height_ = bitmap ? bitmap->height : 0;
  // Rounds up so a partial edge block gets a column: width 79 gives 5.
  columns_ = (width_ + side - 1) >> shift;
  rows_ = (height_ + side - 1) >> shift;
  const size_t n = size_t(columns_) * size_t(rows_);
  states_.assign(n, zeros);
  marked_.assign(n, 0);
  any_marked_ = false;
}

void c_mask_summary::reset_zero(const c_bitmap<unsigned char>* bitmap) { resize_for(bitmap); }

bool c_mask_summary::blocks_of(int x, int y, int w, int h, int& bx0, int& by0, int& bx1, int& by1) const {
  if (w <= 0 || h <= 0) return false;
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  // The sums are 64-bit so that x + w cannot overflow before clipping.
  const int64_t x1 = std::min<int64_t>(int64_t(x) + w, width_), y1 = std::min<int64_t>(int64_t(y) + h, height_);
  if (x0 >= x1 || y0 >= y1) return false;
  // The last block is inclusive, hence the − 1: x 10 with w 10 ends at pixel 19, giving blocks 0
  // to 1.
  bx0 = int(x0 >> shift), by0 = int(y0 >> shift), bx1 = int((x1 - 1) >> shift), by1 = int((y1 - 1) >> shift);
  return true;
}

void c_mask_summary::mark(int x, int y, int w, int h) {
  int bx0, by0, bx1, by1;
  if (!blocks_of(x, y, w, h, bx0, by0, bx1, by1)) return;
  for (int by = by0; by <= by1; ++by)
    for (int bx = bx0; bx <= bx1; ++bx) {
      const size_t i = size_t(by) * size_t(columns_) + size_t(bx);
      states_[i] = mixed;
      marked_[i] = 1;
    }
  any_marked_ = true;
}

void c_mask_summary::mark_all() { mark(0, 0, width_, height_); }

namespace {

// The blocks of a rectangle that it covers whole (their existing bytes):
// block columns [cx0, cx1), rows [cy0, cy1).
struct inner_blocks {
  int cx0, cy0, cx1, cy1;
};

inner_blocks inner_of(int x, int y, int w, int h, int width, int height, int shift) {
  const int side = 1 << shift;
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  const int64_t x1 = std::min<int64_t>(int64_t(x) + w, width), y1 = std::min<int64_t>(int64_t(y) + h, height);
  // A block is covered when its first pixel is in the rectangle and its last
  // existing pixel is too.
  auto first_from = [&](int64_t v0) { return int((v0 + side - 1) >> shift); };
  // An edge block counts as covered once the rectangle reaches the bitmap's end: with width 40, an
  // end of 40 gives 3 and an end of 39 gives 2.
  auto end_at = [&](int64_t v1, int extent) { return v1 >= extent ? int((extent + side - 1) >> shift) : int(v1 >> shift); };
  // A start may exceed its end when no block is covered (x 5, w 5 gives 1 and 0); the callers'
  // loops then do nothing.
  return {first_from(x0), first_from(y0), end_at(x1, width), end_at(y1, height)};
}

}  // namespace

void c_mask_summary::filled(int x, int y, int w, int h, uint8_t value) {
  // Marks every block met first, so that the partly covered ones stay marked after the loop
  // settles the whole ones.
  mark(x, y, w, h);
  const uint8_t state = value == 0 ? zeros : value == 255 ? full : mixed;
  const inner_blocks in = inner_of(x, y, w, h, width_, height_, shift);
  for (int by = in.cy0; by < in.cy1; ++by)
    for (int bx = in.cx0; bx < in.cx1; ++bx) {
      const size_t i = size_t(by) * size_t(columns_) + size_t(bx);
      states_[i] = state;
      marked_[i] = 0;
    }
}

void c_mask_summary::inverted(int x, int y, int w, int h) {
  // The whole blocks keep what they were, swapped; the others are read again.
  std::vector<uint8_t> before;
  // The old states must be copied before mark() overwrites them with mixed.
  const inner_blocks in = inner_of(x, y, w, h, width_, height_, shift);
  for (int by = in.cy0; by < in.cy1; ++by)
    for (int bx = in.cx0; bx < in.cx1; ++bx) before.push_back(states_[size_t(by) * size_t(columns_) + size_t(bx)]);
  mark(x, y, w, h);
  size_t k = 0;
  for (int by = in.cy0; by < in.cy1; ++by)
    for (int bx = in.cx0; bx < in.cx1; ++bx) {
      const size_t i = size_t(by) * size_t(columns_) + size_t(bx);
      // Both loops walk the blocks in the same order, so k finds each block's own old state.
      const uint8_t was = before[k++];
      // A block marked before stays marked: its bytes were not known.
      if (was == mixed) continue;
      states_[i] = was == zeros ? full : zeros;
      marked_[i] = 0;
    }
}

uint8_t c_mask_summary::state_of(const c_bitmap<unsigned char>& bitmap, int bx, int by) {
  const int x0 = bx << shift, y0 = by << shift;
  const int x1 = std::min(x0 + side, bitmap.width), y1 = std::min(y0 + side, bitmap.height);
  uint8_t least = 255, most = 0;
  for (int y = y0; y < y1; ++y) {
    const unsigned char* p = bitmap.row(y);
    for (int x = x0; x < x1; ++x) least = std::min(least, p[x]), most = std::max(most, p[x]);
  }
  if (most == 0) return zeros;
  if (least == 255) return full;
  return mixed;
}

void c_mask_summary::refresh(const c_bitmap<unsigned char>* bitmap) {
  if (!describes(bitmap)) {
    resize_for(bitmap);
    if (bitmap) mark_all();
  }
  // Also the way out for a null bitmap: resize_for() left nothing marked, so it is never
  // dereferenced below.
  if (!any_marked_) return;
  for (int by = 0; by < rows_; ++by)
    for (int bx = 0; bx < columns_; ++bx) {
      const size_t i = size_t(by) * size_t(columns_) + size_t(bx);
      if (!marked_[i]) continue;
      states_[i] = state_of(*bitmap, bx, by);
      marked_[i] = 0;
    }
  any_marked_ = false;
}

}  // namespace paint
