/*
 * Lets a rectangle of another bitmap be scanned, merged and copied like a bitmap of its own. The
 * constructor folds the offset into data, and the other methods reach pixels from there with the
 * backing bitmap's row length. The block test and the used-row and used-column scans only read,
 * while max_into and copy_to write to a target over the smaller of the two sizes.
 */
#include "raster/bitmap_shift.h"

#include <algorithm>
#include <cstring>

namespace paint {

c_bitmap_shift<unsigned char>::c_bitmap_shift(c_bitmap<unsigned char>* b, int xx, int yy, int w, int h, bool own)
    : bitmap(b), x(xx), y(yy), data(b->data + yy * b->width + xx), width(w), height(h), row_bytes(b->width),
      owns(own ? 1 : 0) {}

c_bitmap_shift<unsigned char>::~c_bitmap_shift() {
  // An owned bitmap must come from new and must not be deleted elsewhere.
  if (owns) delete bitmap;
}

bool c_bitmap_shift<unsigned char>::is_block_empty(int column, int brow) const {
  const int x0 = std::max(column * 64, 0), y0 = std::max(brow * 64, 0);
  // At width 100, column 1 reads columns 64 to 99; column 2 gets an empty range, so a block beyond
  // the window counts as empty.
  const int x1 = std::min(column * 64 + 64, width), y1 = std::min(brow * 64 + 64, height);
  for (int yy = y0; yy < y1; ++yy) {
    const unsigned char* p = row(yy);
    unsigned char any = 0;
    for (int xx = x0; xx < x1; ++xx) any |= p[xx];
    if (any) return false;
  }
  return true;
}

int c_bitmap_shift<unsigned char>::first_used_row() const {
  for (int yy = 0; yy < height; ++yy) {
    const unsigned char* p = row(yy);
    for (int xx = 0; xx < width; ++xx)
      if (p[xx]) return yy;
  }
  return -1;
}

int c_bitmap_shift<unsigned char>::last_used_row() const {
  for (int yy = height - 1; yy >= 0; --yy) {
    const unsigned char* p = row(yy);
    for (int xx = 0; xx < width; ++xx)
      if (p[xx]) return yy;
  }
  return -1;
}

int c_bitmap_shift<unsigned char>::first_used_column() const {
  int best = width;
  for (int yy = 0; yy < height; ++yy) {
    const unsigned char* p = row(yy);
    for (int xx = 0; xx < best; ++xx)
      if (p[xx]) {
        best = xx;
        break;
      }
  }
  return best < width ? best : -1;
}

int c_bitmap_shift<unsigned char>::last_used_column() const {
  // Starts at the result for no hit. After a hit at column 5, later rows are searched only down to
  // column 6.
  int best = -1;
  for (int yy = 0; yy < height; ++yy) {
    const unsigned char* p = row(yy);
    for (int xx = width - 1; xx > best; --xx)
      if (p[xx]) {
        best = xx;
        break;
      }
  }
  return best;
}

void c_bitmap_shift<unsigned char>::max_into(c_bitmap<unsigned char>& target) const {
  const int w = std::min(width, target.width), h = std::min(height, target.height);
  for (int yy = 0; yy < h; ++yy) {
    const unsigned char* p = row(yy);
    unsigned char* q = target.row(yy);
    for (int xx = 0; xx < w; ++xx) q[xx] = std::max(q[xx], p[xx]);
  }
}

void c_bitmap_shift<unsigned char>::copy_to(c_bitmap<unsigned char>& target) const {
  const int w = std::min(width, target.width), h = std::min(height, target.height);
  if (w <= 0) return;
  for (int yy = 0; yy < h; ++yy) std::memcpy(target.row(yy), row(yy), size_t(w));
}

}  // namespace paint
