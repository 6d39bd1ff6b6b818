/*
 * Scans, merges and copies the pixels of a window that addresses another bitmap's memory through a
 * base pointer and that bitmap's row length. The scans report emptiness or the outermost used rows
 * and columns; the merges and copies line up the two top-left corners and cover the smaller of the
 * two sizes. Single 64×64 blocks also move to and from tiles, or are compared with and copied from
 * another bitmap, with one helper doing the clipping for these.
 */
#include "raster/bitmap/bitmap_shift.h"

#include <algorithm>
#include <cstring>

#include "raster/tiles/tile_view.h"

namespace paint {

// The offset is folded into data once, so window coordinates index it directly: with xx = −10,
// window column 10 is bitmap column 0.
c_bitmap_shift<unsigned char>::c_bitmap_shift(c_bitmap<unsigned char>* b, int xx, int yy, int w, int h, bool own)
    : bitmap(b), x(xx), y(yy), data(b->data + yy * b->width + xx), width(w), height(h), row_bytes(b->width),
      owns(own ? 1 : 0) {}

c_bitmap_shift<unsigned char>::~c_bitmap_shift() {
  if (owns) delete bitmap;
}

bool c_bitmap_shift<unsigned char>::is_block_empty(int column, int brow) const {
  // Window column −x is bitmap column 0, hence the third lower limit. With x = −10, a bitmap 50
  // wide and a window 200 wide, block 0 reads columns 10 to 59.
  const int x0 = std::max({column * 64, 0, -x}), y0 = std::max({brow * 64, 0, -y});
  const int x1 = std::min({column * 64 + 64, width, bitmap->width - x});
  const int y1 = std::min({brow * 64 + 64, height, bitmap->height - y});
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
  // best only shrinks: each row is searched left of the best hit so far, so a hit is an
  // improvement, and a value still equal to width means no pixel was found.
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
  // A negative width would turn into a huge size_t in memcpy.
  if (w <= 0) return;
  for (int yy = 0; yy < h; ++yy) std::memcpy(target.row(yy), row(yy), size_t(w));
}

namespace {

struct block_clip {
  int x0, y0, w, h;
};

block_clip clip_block(int column, int row, int width, int height) {
  const int x0 = column * 64, y0 = row * 64;
  // Only the far edges are cut, so column and row must not be negative. At width 100, column 1
  // gets w = 36 and column 2 gets 0 instead of −28.
  return {x0, y0, std::max(0, std::min(64, width - x0)), std::max(0, std::min(64, height - y0))};
}

}  // namespace

void c_bitmap_shift<unsigned char>::block_to_tile(int column, int brow, t_tile<64, 1>* tile) const {
  const block_clip c = clip_block(column, brow, width, height);
  t_tile_w<64, 1> view(tile);
  if (!view.data) return;
  // Clearing first leaves zeros to the right of and below a block cut by the window's edge.
  std::memset(view.data, 0, t_tile<64, 1>::raw_size);
  for (int yy = 0; yy < c.h; ++yy) std::memcpy(view.data + yy * 64, row(c.y0 + yy) + c.x0, size_t(c.w));
}

void c_bitmap_shift<unsigned char>::tile_to_block(int column, int brow, const t_tile<64, 1>* tile) {
  const block_clip c = clip_block(column, brow, width, height);
  t_tile_r<64, 1> view(tile);
  for (int yy = 0; yy < c.h; ++yy) {
    unsigned char* dst = row(c.y0 + yy) + c.x0;
    if (view.data)
      std::memcpy(dst, view.data + yy * 64, size_t(c.w));
    else
      std::memset(dst, 0, size_t(c.w));
  }
}

bool c_bitmap_shift<unsigned char>::block_differs(const c_bitmap<unsigned char>& other, int column,
                                                  int brow) const {
  // Pixels outside the common size are not compared, so a size difference alone does not count as
  // a change.
  const block_clip c = clip_block(column, brow, std::min(width, other.width), std::min(height, other.height));
  for (int yy = 0; yy < c.h; ++yy)
    if (std::memcmp(row(c.y0 + yy) + c.x0, other.row(c.y0 + yy) + c.x0, size_t(c.w)) != 0) return true;
  return false;
}

void c_bitmap_shift<unsigned char>::copy_block(const c_bitmap<unsigned char>& other, int column, int brow) {
  const block_clip c = clip_block(column, brow, std::min(width, other.width), std::min(height, other.height));
  for (int yy = 0; yy < c.h; ++yy) std::memcpy(row(c.y0 + yy) + c.x0, other.row(c.y0 + yy) + c.x0, size_t(c.w));
}

}  // namespace paint
