/*
 * Holds an 8-bit mask and edits it: fills, pixelwise combination, pasting, dilation and erosion by
 * a disc, and edge smoothing. Dilation and erosion work in blocks of 64 × 64 pixels: a table first
 * records which blocks have content, then only blocks with content in or next to them are spread.
 * A second bitmap of the same size collects the result, because a spread can cross into blocks not
 * yet read; the in-place operations paste it back at the end.
 */
#include "raster/bitmap/bitmap.h"

#include <algorithm>
#include <cstring>

#include "base/math/geometry.h"
#include "base/task_mgr.h"
#include "platform/core/errors.h"
#include "raster/tiles/tile_prop.h"

namespace paint {

c_bitmap<unsigned char>::c_bitmap(int w, int h, bool cleared) {
  if (w < 0 || h < 0) throw_error("error");
  // One row more than h is allocated and data points past it, so a spare row lies in front of row
  // 0. With w = 100 and h = 50 the block has 5100 bytes and data starts at byte 100. A width of 0
  // still requests one byte.
  const size_t bytes = size_t(w) * (size_t(h) + 1);
  block = static_cast<unsigned char*>(cleared ? mt_alloc_zeroed(bytes ? bytes : 1) : mt_alloc(bytes ? bytes : 1));
  if (!block) throw kv_bad_alloc();
  data = block + w;
  width = w;
  height = h;
  row_bytes = w;
  row_pixels = w;
}

c_bitmap<unsigned char>::~c_bitmap() { mt_free(block); }

std::unique_ptr<c_bitmap<unsigned char>> c_bitmap<unsigned char>::make_disc(int r) {
  if (r < 0) throw_error("error");
  // The side 2r + 1 puts the centre at (r, r), where morph_block expects it; r = 0 gives a single
  // pixel.
  auto disc = std::make_unique<c_bitmap>(2 * r + 1, 2 * r + 1);
  paint::make_disc(disc->data, disc->width, disc->height, disc->row_bytes, r);
  return disc;
}

void c_bitmap<unsigned char>::fill_rect(int x, int y, int w, int h, unsigned char value) {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  // The far edges are added in 64 bits, so a large w or h cannot overflow before the cut.
  const int x1 = int(std::min<int64_t>(int64_t(x) + w, width)), y1 = int(std::min<int64_t>(int64_t(y) + h, height));
  if (x0 >= x1) return;
  for (int yy = y0; yy < y1; ++yy) std::memset(row(yy) + x0, value, size_t(x1 - x0));
}

namespace {

// Calls f(a, b) → value over the rectangle cut to the three bitmaps.
template <class F>
void combine(c_bitmap<unsigned char>& out, const c_bitmap<unsigned char>& a, const c_bitmap<unsigned char>& b,
             int left, int top, int right, int bottom, F f) {
  // Pixels of out beyond the cut keep their values. Each result depends only on the same position
  // in a and b, so out may be a or b itself.
  const int x0 = std::max(left, 0), y0 = std::max(top, 0);
  const int x1 = std::min({right, out.width, a.width, b.width});
  const int y1 = std::min({bottom, out.height, a.height, b.height});
  for (int y = y0; y < y1; ++y) {
    unsigned char* o = out.row(y);
    const unsigned char* pa = a.row(y);
    const unsigned char* pb = b.row(y);
    for (int x = x0; x < x1; ++x) o[x] = f(pa[x], pb[x]);
  }
}

}  // namespace

void c_bitmap<unsigned char>::max_of(const c_bitmap& a, const c_bitmap& b, int left, int top, int right,
                                     int bottom) {
  combine(*this, a, b, left, top, right, bottom,
          [](unsigned char u, unsigned char v) { return std::max(u, v); });
}

void c_bitmap<unsigned char>::difference_of(const c_bitmap& a, const c_bitmap& b, int left, int top, int right,
                                            int bottom) {
  combine(*this, a, b, left, top, right, bottom,
          [](unsigned char u, unsigned char v) { return static_cast<unsigned char>(u > v ? u - v : 0); });
}

void c_bitmap<unsigned char>::paste(int x, int y, const c_bitmap& source) {
  // A negative position skips that many source columns or rows: x = -5 with a source 20 wide and a
  // target 10 wide gives sx = 5, dx = 0 and w = min(15, 10) = 10.
  const int sx = x < 0 ? -x : 0, sy = y < 0 ? -y : 0;
  const int dx = std::max(x, 0), dy = std::max(y, 0);
  const int w = std::min(source.width - sx, width - dx), h = std::min(source.height - sy, height - dy);
  if (w <= 0) return;
  for (int j = 0; j < h; ++j) std::memcpy(row(dy + j) + dx, source.row(sy + j) + sx, size_t(w));
}

bool c_bitmap<unsigned char>::is_block_empty(int column, int brow) const {
  const int x0 = column * 64, y0 = brow * 64;
  const int x1 = std::min(x0 + 64, width), y1 = std::min(y0 + 64, height);
  for (int y = y0; y < y1; ++y) {
    const unsigned char* p = row(y);
    unsigned char any = 0;
    for (int x = x0; x < x1; ++x) any |= p[x];
    if (any) return false;
  }
  return true;
}

void c_bitmap<unsigned char>::clear_block(int column, int brow) {
  fill_rect(column * 64, brow * 64, 64, 64, 0);
}

namespace {

// One block of grey-scale dilation (Dilate) or erosion: the value v of each
// pixel spreads over the pixels its row and column walks allow, cut to the
// disc. A walk passes pixels lower (higher) than v, at most r steps.
template <bool Dilate>
void morph_block(const c_bitmap<unsigned char>& s, int r, int column, int brow,
                 const c_bitmap<unsigned char>& disc, c_bitmap<unsigned char>& out) {
  const int x0 = column * 64, y0 = brow * 64;
  const int x1 = std::min(x0 + 64, s.width), y1 = std::min(y0 + 64, s.height);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const int v = s.at(x, y);
      // Nothing lies below 0 (above 255): such a pixel changes nothing.
      if (Dilate ? v == 0 : v == 255) continue;
      // Equal values stop a walk, so inside a flat area a pixel spreads only to itself.
      auto passes = [v](int w) { return Dilate ? w < v : w > v; };
      int left = x - 1;
      while (left >= 0 && x - left <= r && passes(s.at(left, y))) --left;
      int right = x + 1;
      while (right < s.width && right - x <= r && passes(s.at(right, y))) ++right;
      int top = y - 1;
      while (top >= 0 && y - top <= r && passes(s.at(x, top))) --top;
      int bottom = y + 1;
      while (bottom < s.height && bottom - y <= r && passes(s.at(x, bottom))) ++bottom;
      for (int yy = top + 1; yy < bottom; ++yy) {
        // Moves the disc's centre (r, r) onto (x, y). The walks end at most r + 1 away, so the
        // disc is indexed within 0 to 2r: for r = 3 and x = 10, columns 7 to 13 read disc columns
        // 0 to 6.
        const unsigned char* d = disc.row(r + yy - y) + r - x;
        unsigned char* o = out.row(yy);
        for (int xx = left + 1; xx < right; ++xx) {
          // Keeps the highest (lowest) value that reached a pixel, so the order of pixels and
          // blocks does not change the result. The write may land in a neighbouring block.
          if (d[xx] && (Dilate ? o[xx] < v : o[xx] > v)) o[xx] = uint8_t(v);
        }
      }
    }
  }
}

void require_same_size(const c_bitmap<unsigned char>& a, const c_bitmap<unsigned char>& b) {
  if (a.width != b.width || a.height != b.height) throw_error("error");
}

// The block range of a rectangle: from max(0, lo div 64) to
// min((hi − 1) div 64, count − 1).
void block_range(int lo, int hi, int count, int& first, int& last) {
  // hi is exclusive: lo = 70, hi = 128 covers block 1 alone, and hi = 129 adds block 2 when count
  // allows.
  first = std::max(0, lo / 64);
  last = std::min((hi - 1) / 64, count - 1);
}

}  // namespace

void c_bitmap<unsigned char>::dilate_block(int r, int column, int brow, const c_bitmap& disc, c_bitmap& output) const {
  morph_block<true>(*this, r, column, brow, disc, output);
}

void c_bitmap<unsigned char>::erode_block(int r, int column, int brow, const c_bitmap& disc, c_bitmap& output) const {
  morph_block<false>(*this, r, column, brow, disc, output);
}

void c_bitmap<unsigned char>::mark_blocks(TileProp& props, int c0, int c1, int r0, int r1) const {
  for (int rw = r0; rw <= r1; ++rw)
    for (int c = c0; c <= c1; ++c) props.set(c, rw, is_block_empty(c, rw) ? 0 : 1);
}

void c_bitmap<unsigned char>::dilate(int r, c_bitmap& scratch) {
  require_same_size(*this, scratch);
  const auto disc = make_disc(r);
  // Starts from the lowest value, so that each spread can raise it. A block passed over below
  // holds only zeros itself and has nothing to spread.
  scratch.fill_rect(0, 0, width, height, 0);
  TileProp props(block_columns(), block_rows());
  mark_blocks(props, 0, block_columns() - 1, 0, block_rows() - 1);
  for (int rw = 0; rw < block_rows(); ++rw)
    for (int c = 0; c < block_columns(); ++c)
      if (tile_prop_any_near(c, rw, props)) dilate_block(r, c, rw, *disc, scratch);
  paste(0, 0, scratch);
}

void c_bitmap<unsigned char>::dilate_rect(int r, c_bitmap& scratch, int left, int top, int right, int bottom) {
  require_same_size(*this, scratch);
  const auto disc = make_disc(r);
  scratch.fill_rect(0, 0, width, height, 0);
  int c0, c1, r0, r1;
  block_range(left, right, block_columns(), c0, c1);
  block_range(top, bottom, block_rows(), r0, r1);
  TileProp props(block_columns(), block_rows());
  mark_blocks(props, c0, c1, r0, r1);
  for (int rw = r0; rw <= r1; ++rw)
    for (int c = c0; c <= c1; ++c)
      if (tile_prop_any_near(c, rw, props)) dilate_block(r, c, rw, *disc, scratch);
  // Copies the whole scratch, not just the range: blocks outside the range end up 0 except where a
  // spread reached them.
  paste(0, 0, scratch);
}

void c_bitmap<unsigned char>::erode_rect(int r, c_bitmap& scratch, int left, int top, int right, int bottom) {
  require_same_size(*this, scratch);
  const auto disc = make_disc(r);
  scratch.fill_rect(0, 0, width, height, 255);
  int c0, c1, r0, r1;
  block_range(left, right, block_columns(), c0, c1);
  block_range(top, bottom, block_rows(), r0, r1);
  TileProp props(block_columns(), block_rows());
  mark_blocks(props, c0, c1, r0, r1);
  for (int rw = r0; rw <= r1; ++rw)
    for (int c = c0; c <= c1; ++c) {
      // A block with no content near it must end at 0 but would keep the 255 filled in above, so
      // it is cleared instead. A neighbour's spread cannot raise it again, as erosion writes only
      // lower values.
      if (tile_prop_any_near(c, rw, props))
        erode_block(r, c, rw, *disc, scratch);
      else
        scratch.clear_block(c, rw);
    }
  paste(0, 0, scratch);
}

void c_bitmap<unsigned char>::dilate_from(const c_bitmap& source, int r, int left, int top, int right, int bottom) {
  require_same_size(*this, source);
  const auto disc = make_disc(r);
  // Here right and bottom count as inside: right = 128 reaches block 2, where block_range would
  // stop at block 1.
  const int c0 = std::max(0, left / 64), c1 = std::min(right / 64 + 1, block_columns()) - 1;
  const int r0 = std::max(0, top / 64), r1 = std::min(bottom / 64 + 1, block_rows()) - 1;
  // The whole range is cleared before any block is dilated, since a spread can enter a
  // neighbouring block and a later clear would wipe it. The source must be a different bitmap, as
  // it is read after this clearing.
  for (int rw = r0; rw <= r1; ++rw)
    for (int c = c0; c <= c1; ++c) clear_block(c, rw);
  // The source's blocks of the range and their neighbours decide which blocks
  // of the range are near content.
  TileProp props(block_columns(), block_rows());
  source.mark_blocks(props, std::max(c0 - 1, 0), std::min(c1 + 1, block_columns() - 1), std::max(r0 - 1, 0),
                     std::min(r1 + 1, block_rows() - 1));
  for (int rw = r0; rw <= r1; ++rw)
    for (int c = c0; c <= c1; ++c)
      if (tile_prop_any_near(c, rw, props)) source.dilate_block(r, c, rw, *disc, *this);
}

// Leaves the shape of s at 255 and surrounds it with a ring of softer values. It needs s to be
// another bitmap, since ring and shape are told apart by comparing the two.
void c_bitmap<unsigned char>::antialias_edges(const c_bitmap& s, int left, int top, int right, int bottom) {
  require_same_size(*this, s);
  left = std::max(left, 0), top = std::max(top, 0);
  right = std::min(right, width), bottom = std::min(bottom, height);
  if (left >= right || top >= bottom) return;

  // 1. The shape and a one-pixel ring around it: left and right neighbours
  // inside the rectangle's columns, upper and lower ones inside the bitmap.
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const bool on = s.at(x, y) || (x - 1 >= left && s.at(x - 1, y)) || (x + 1 < right && s.at(x + 1, y)) ||
                      (y - 1 >= 0 && s.at(x, y - 1)) || (y + 1 < height && s.at(x, y + 1));
      at(x, y) = on ? 255 : 0;
    }
  }

  // 2. Ring pixels still at 255 are smoothed along the four lines through
  // them; the ramps may lower ring pixels anywhere on the line.
  auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height; };
  // Outside the rectangle step 1 wrote nothing, so there the test reads what this bitmap held
  // before the call.
  auto ring = [&](int x, int y) { return s.at(x, y) == 0 && at(x, y) != 0; };
  static const int dirs[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      // A pixel that an earlier ramp lowered starts no lines of its own.
      if (s.at(x, y) != 0 || at(x, y) != 255) continue;
      bool ramped = false;
      for (int line = 0; line < 4; ++line) {
        const int dx = dirs[line][0], dy = dirs[line][1];
        // a. Walk both ways over ring pixels; a walk stops on the first other
        // pixel, or at the bitmap's edge on the last pixel walked.
        int s1 = 0;  // steps from (x, y) back to the first stop
        while (true) {
          const int nx = x - (s1 + 1) * dx, ny = y - (s1 + 1) * dy;
          if (!inside(nx, ny)) break;
          ++s1;
          if (!ring(nx, ny)) break;
        }
        int s2 = 0;
        while (true) {
          const int nx = x + (s2 + 1) * dx, ny = y + (s2 + 1) * dy;
          if (!inside(nx, ny)) break;
          ++s2;
          if (!ring(nx, ny)) break;
        }
        const int count = s1 + s2;  // steps between the stops
        const int n = count - 1;    // ring pixels strictly between them
        // b. Straight runs of two or more; diagonal stops more than three steps apart.
        if (line < 2 ? n < 2 : count <= 3) continue;
        ramped = true;
        // At the bitmap's edge the stop can be a ring pixel, whose value in s is 0, so it acts as
        // an empty end. With s1 = 0 it is the starting pixel, which this line then leaves as it
        // is.
        const int fx = x - s1 * dx, fy = y - s1 * dy;  // the first stop
        const int lv = s.at(fx, fy), rv = s.at(x + s2 * dx, y + s2 * dy);
        // Between equal ends the ramp runs to the middle and back. For count = 6 step is 85: empty
        // ends give 85, 170, 255, 170, 85, and ends on the shape give 170, 85, 0, 85, 170. Unequal
        // ends give one straight ramp: from 0 to 255 with count = 5 it is 51, 102, 153, 204.
        const int step = 510 / count;
        for (int i = 1; i <= n; ++i) {
          const int k = std::min(i, count - i);
          int value;
          if (lv == 0 && rv == 0)
            value = k * step;
          else if (lv == 255 && rv == 255)
            value = 255 - k * step;
          else
            value = int(lv + i * double(rv - lv) / count);
          unsigned char& p = at(fx + i * dx, fy + i * dy);
          if (value < p) p = uint8_t(value);
        }
      }
      // d. A lone ring pixel.
      if (!ramped) at(x, y) = 127;
    }
  }
}

bool tile_prop_any_near(int column, int row, const TileProp& table) {
  // Looks at the 3 × 3 blocks around the position, itself included and cut at the table's edges; a
  // position outside the table is near nothing.
  if (column < 0 || row < 0 || column >= table.columns || row >= table.rows) return false;
  for (int r = std::max(row - 1, 0); r <= std::min(row + 1, table.rows - 1); ++r)
    for (int c = std::max(column - 1, 0); c <= std::min(column + 1, table.columns - 1); ++c)
      if (table.get(c, r)) return true;
  return false;
}

}  // namespace paint
