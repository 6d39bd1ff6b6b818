/*
 * Copies pixel rectangles from 8-, 24- and 32-bit DIBs into a grid of 64 × 64 tiles, and from a
 * grid into 24- and 32-bit DIBs, converting each pixel through B, G, R, A order. The grid
 * transfers clip the rectangle, find the tiles it meets and hand them one by one to to_tile or
 * from_tile, which cut it down to that tile. What differs between DIB depths sits in small read
 * and write functions passed in as arguments. The single-tile entry points into a grid clip first;
 * those out of a grid do not, and depend on the bounds checks in from_tile.
 */
#include "raster/tiles/tile_transfer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/core/errors.h"
#include "raster/tiles/clip_axis.h"
#include "raster/tiles/tile_view.h"

namespace paint {

namespace {

// A transfer rectangle after clipping: destination (x, y), source (sx, sy), size.
struct rect {
  // Once clipped, x and sx differ by a fixed amount, so a pixel on one side is found from the
  // other by adding that difference; the same holds for y and sy.
  int x, y, w, h, sx, sy;
  bool empty() const { return w <= 0 || h <= 0; }
};

// Both axes are clipped independently, each against the destination and the source limit at once.
// The result may be empty, so callers test empty() before dividing the rectangle into tiles.
rect clip(int x, int y, int w, int h, int sx, int sy, int dest_w, int dest_h, int src_w, int src_h) {
  rect r{x, y, w, h, sx, sy};
  clip_axis(r.x, r.sx, r.w, dest_w, src_w);
  clip_axis(r.y, r.sy, r.h, dest_h, src_h);
  return r;
}

// The part of the rectangle [x0, x1) × [y0, y1) (grid pixels) inside tile (c, r).
struct span {
  // The ends are exclusive and stay in grid pixels, not tile pixels.
  int x0, x1, y0, y1;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// For gx = 100 and w = 100, column 1 yields 100 … 127 and column 3 yields 192 … 199. Column 0
// yields x0 = 100 and x1 = 64, which empty() recognises as not met.
span tile_part(int gx, int gy, int w, int h, int column, int row) {
  // In 64 bits: a rectangle a per-tile step is given is not clipped first.
  return {std::max(gx, 64 * column), int(std::min<int64_t>(int64_t(gx) + w, 64 * column + 64)), std::max(gy, 64 * row),
          int(std::min<int64_t>(int64_t(gy) + h, 64 * row + 64))};
}

// Into a grid: read(dib pixel pointer, out B, G, R, A) converts one pixel, which
// the pixel format then stores (a grey pixel keeps the blue byte).
template <class Dib, class Read>
void to_tile(t_tile_mgr<64, pixel_bytes>* mgr, t_tiles<64, pixel_bytes>& grid, const rect& r, const Dib& dib, int column, int row,
             Read read) {
  if (r.empty() || !dib.bits) return;
  t_tile<64, pixel_bytes>* tile = grid.tile_at(column, row);
  if (!tile) return;
  const span p = tile_part(r.x, r.y, r.w, r.h, column, row);
  // Tested before the allocation below, so a tile the rectangle misses does not gain a block.
  if (p.empty()) return;
  // The covered part may be smaller than the tile, so the rest must be cleared: alloc_tile hands
  // out blocks with their old contents.
  if (!tile->data) {
    tile->kind = tile_kind_full;
    tile->state = tile_raw;
    mgr->alloc_tile(tile);
    std::memset(tile->data, 0, t_tile<64, pixel_bytes>::raw_size);
  }
  // One view spans all rows, so a kind 1 or kind 2 tile is expanded and packed once, and the
  // change counter rises by one for the whole tile.
  t_tile_w<64, pixel_bytes> w(tile);
  if (!w.data) return;
  for (int gy = p.y0; gy < p.y1; ++gy) {
    // Grid pixel (100, 70) in tile (1, 1) is tile pixel (36, 6), which is pixel 6 × 64 + 36 = 420
    // of the block.
    uint8_t* out = w.data + ((gy - 64 * row) * 64 + p.x0 - 64 * column) * pixel_bytes;
    const int dy = r.sy + gy - r.y;
    for (int gx = p.x0; gx < p.x1; ++gx, out += pixel_bytes) {
      uint8_t bgra[4];
      read(dib.get_ptr(r.sx + gx - r.x, dy), bgra);
      pixel_format::from_bgra(out, bgra);
    }
  }
}

template <class Dib, class Read>
void to_tiles(t_tile_mgr<64, pixel_bytes>* mgr, t_tiles<64, pixel_bytes>& grid, int x, int y, int w, int h, const Dib& dib, int sx,
              int sy, Read read) {
  // The grid is the destination here, so its pixel size goes in as the first pair of limits and
  // the DIB's as the second.
  const rect r = clip(x, y, w, h, sx, sy, 64 * grid.columns, 64 * grid.rows, dib.width, dib.height);
  if (r.empty()) return;
  // Clipping has made the origin non-negative, so the division finds the right first tile. The
  // last tile is that of the last covered pixel: x = 60 with w = 4 ends at 63 and stays in tile 0,
  // while w = 10 ends at 69 and reaches tile 1.
  for (int row = r.y / 64; row <= (r.y + r.h - 1) / 64; ++row)
    for (int column = r.x / 64; column <= (r.x + r.w - 1) / 64; ++column)
      to_tile(mgr, grid, r, dib, column, row, read);
}

// Out of a grid: write(B, G, R, A of the pixel or null for a tile without a
// block, dib pixel pointer). The tile's part of the rectangle must land in the
// DIB: a column range or a row outside it throws "error" (rows written before
// stay written).
template <class Dib, class Write>
void from_tile(Dib& dib, const rect& r, const t_tiles<64, pixel_bytes>& grid, int column, int row, Write write) {
  if (r.empty() || !dib.bits) return;
  const t_tile<64, pixel_bytes>* tile = grid.tile_at(column, row);
  if (!tile) return;
  const span p = tile_part(r.sx, r.sy, r.w, r.h, column, row);
  if (p.empty()) return;
  // Computed in 64 bits because tile_to_dib32 and tile_to_dib24 pass their rectangle unclipped,
  // and the sums could overflow an int. The column range is the same for every row, so it is
  // checked once, before anything is written.
  const int64_t dx0 = int64_t(r.x) + p.x0 - r.sx, dx1 = int64_t(r.x) + p.x1 - r.sx;
  if (dx0 < 0 || dx1 > dib.width) throw_error();
  // A tile without a block gives a view without data; in then stays null for the whole part, and
  // the write function supplies the background.
  t_tile_r<64, pixel_bytes> v(tile);
  for (int gy = p.y0; gy < p.y1; ++gy) {
    const uint8_t* in = v.data ? v.data + ((gy - 64 * row) * 64 + p.x0 - 64 * column) * pixel_bytes : nullptr;
    const int64_t dy64 = int64_t(r.y) + gy - r.sy;
    // Rows are checked as they are reached, which is why earlier rows remain written when this
    // throws.
    if (dy64 < 0 || dy64 >= dib.height) throw_error();
    const int dy = int(dy64);
    for (int gx = p.x0; gx < p.x1; ++gx) {
      uint8_t* out = dib.get_ptr(r.x + gx - r.sx, dy);
      if (!in) {
        write(nullptr, out);
        continue;
      }
      uint8_t bgra[4];
      pixel_format::to_bgra(bgra, in);
      write(bgra, out);
      in += pixel_bytes;
    }
  }
}

template <class Dib, class Write>
void from_tiles(Dib& dib, int x, int y, int w, int h, const t_tiles<64, pixel_bytes>& grid, int sx, int sy, Write write) {
  // The roles are swapped against to_tiles: the DIB limits the destination and the grid the
  // source, so the tile loops below run over sx and sy.
  const rect r = clip(x, y, w, h, sx, sy, dib.width, dib.height, 64 * grid.columns, 64 * grid.rows);
  if (r.empty()) return;
  for (int row = r.sy / 64; row <= (r.sy + r.h - 1) / 64; ++row)
    for (int column = r.sx / 64; column <= (r.sx + r.w - 1) / 64; ++column)
      from_tile(dib, r, grid, column, row, write);
}

void read8(const uint8_t* p, uint8_t* o) { o[0] = o[1] = o[2] = p[0], o[3] = 255; }
void read24(const uint8_t* p, uint8_t* o) { o[0] = p[0], o[1] = p[1], o[2] = p[2], o[3] = 255; }
void read32(const uint8_t* p, uint8_t* o) { std::memcpy(o, p, 4); }
// Ignores the fourth DIB byte, for DIBs whose alpha is not to be used.
void read32_opaque(const uint8_t* p, uint8_t* o) { o[0] = p[0], o[1] = p[1], o[2] = p[2], o[3] = 255; }

void write32(const uint8_t* in, uint8_t* o) {
  if (in)
    std::memcpy(o, in, 4);
  else
    std::memset(o, 0, 4);
}

// c laid over white: ⌊(c A + 255 (255 − A)) / 255⌋.
void write24(const uint8_t* in, uint8_t* o) {
  if (!in) {
    o[0] = o[1] = o[2] = 255;
    return;
  }
  // For c = 100 and A = 128 this gives (12800 + 32385) / 255 = 177. A = 255 returns c unchanged
  // and A = 0 returns 255, the same white as a tile without a block.
  const int a = in[3];
  for (int c = 0; c < 3; ++c) o[c] = uint8_t((in[c] * a + 255 * (255 - a)) / 255);
}

}  // namespace

void dib8_to_tiles(t_tile_mgr<64, pixel_bytes>* mgr, t_tiles<64, pixel_bytes>& grid, int x, int y, int w, int h, const c_dib8b_base& dib,
                   int sx, int sy) {
  to_tiles(mgr, grid, x, y, w, h, dib, sx, sy, read8);
}

// Takes the rectangle of the whole transfer, not the tile's share of it. Calling this for each met
// tile gives the same pixels as dib8_to_tiles; a tile outside the rectangle is left alone.
void dib8_to_tile(t_tile_mgr<64, pixel_bytes>* mgr, t_tiles<64, pixel_bytes>& grid, int x, int y, int w, int h, const c_dib8b_base& dib,
                  int sx, int sy, int column, int row) {
  to_tile(mgr, grid, clip(x, y, w, h, sx, sy, 64 * grid.columns, 64 * grid.rows, dib.width, dib.height), dib,
          column, row, read8);
}

void dib24_to_tiles(t_tile_mgr<64, pixel_bytes>* mgr, t_tiles<64, pixel_bytes>& grid, int x, int y, int w, int h,
                    const c_dib24_base& dib, int sx, int sy) {
  to_tiles(mgr, grid, x, y, w, h, dib, sx, sy, read24);
}

void dib24_to_tile(t_tile_mgr<64, pixel_bytes>* mgr, t_tiles<64, pixel_bytes>& grid, int x, int y, int w, int h, const c_dib24_base& dib,
                   int sx, int sy, int column, int row) {
  to_tile(mgr, grid, clip(x, y, w, h, sx, sy, 64 * grid.columns, 64 * grid.rows, dib.width, dib.height), dib,
          column, row, read24);
}

void dib32_to_tiles(t_tile_mgr<64, pixel_bytes>* mgr, t_tiles<64, pixel_bytes>& grid, int x, int y, int w, int h,
                    const c_dib32b_base& dib, int sx, int sy, bool use_alpha) {
  // The choice is made once out here, so the pixel loop carries no test for it.
  if (use_alpha)
    to_tiles(mgr, grid, x, y, w, h, dib, sx, sy, read32);
  else
    to_tiles(mgr, grid, x, y, w, h, dib, sx, sy, read32_opaque);
}

void dib32_to_tile(t_tile_mgr<64, pixel_bytes>* mgr, t_tiles<64, pixel_bytes>& grid, int x, int y, int w, int h,
                   const c_dib32b_base& dib, int sx, int sy, bool use_alpha, int column, int row) {
  const rect r = clip(x, y, w, h, sx, sy, 64 * grid.columns, 64 * grid.rows, dib.width, dib.height);
  if (use_alpha)
    to_tile(mgr, grid, r, dib, column, row, read32);
  else
    to_tile(mgr, grid, r, dib, column, row, read32_opaque);
}

void tiles_to_dib32(c_dib32b_base& dib, int x, int y, int w, int h, const t_tiles<64, pixel_bytes>& grid, int sx, int sy) {
  from_tiles(dib, x, y, w, h, grid, sx, sy, write32);
}

void tile_to_dib32(c_dib32b_base& dib, int x, int y, int w, int h, const t_tiles<64, pixel_bytes>& grid, int sx, int sy,
                   int column, int row) {
  // The rectangle goes in as given: a part that would fall outside the DIB throws instead of being
  // cut off.
  from_tile(dib, rect{x, y, w, h, sx, sy}, grid, column, row, write32);
}

void tiles_to_dib24(c_dib24_base& dib, int x, int y, int w, int h, const t_tiles<64, pixel_bytes>& grid, int sx, int sy) {
  from_tiles(dib, x, y, w, h, grid, sx, sy, write24);
}

void tile_to_dib24(c_dib24_base& dib, int x, int y, int w, int h, const t_tiles<64, pixel_bytes>& grid, int sx, int sy,
                   int column, int row) {
  from_tile(dib, rect{x, y, w, h, sx, sy}, grid, column, row, write24);
}

void dib24_fill_row(c_dib24_base& dib, int row, uint32_t colour) {
  if (!dib.bits || row < 0 || row >= dib.height) return;
  for (int x = 0; x < dib.width; ++x) {
    uint8_t* p = dib.get_ptr(x, row);
    // DIB pixels are stored B, G, R while colour holds red in its low byte, so 0x00FF8000 is
    // written as FF, 80, 00.
    p[0] = uint8_t(colour >> 16), p[1] = uint8_t(colour >> 8), p[2] = uint8_t(colour);
  }
}

void dib24_fill_column(c_dib24_base& dib, int column, uint32_t colour, int y0, int y1) {
  if (!dib.bits || column < 0 || column >= dib.width) return;
  // The row range is cut to the DIB, so the default INT_MAX means down to the last row, and y0 >=
  // y1 writes nothing.
  for (int y = std::max(y0, 0); y < std::min(y1, dib.height); ++y) {
    uint8_t* p = dib.get_ptr(column, y);
    p[0] = uint8_t(colour >> 16), p[1] = uint8_t(colour >> 8), p[2] = uint8_t(colour);
  }
}

}  // namespace paint
