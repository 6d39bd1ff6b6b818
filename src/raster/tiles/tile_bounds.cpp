/*
 * Finds where pixels with alpha other than 0 lie, first inside a tile and then over a grid. The
 * grid searches work in two stages: the used-column and used-row tests look only for blocks,
 * without opening a tile view, and give the content searches their starting line; the pixel scans
 * then run inwards from there until a line of tiles has a hit. The whole-tile tests at the end
 * read pixels through the same kind of view.
 */
#include "raster/tiles/tile_bounds.h"

#include <algorithm>
#include <cstring>

#include "platform/core/errors.h"
#include "raster/tiles/tile_view.h"

namespace paint {

namespace {

// Alpha of pixel (x, y) of a raw block.
inline uint8_t alpha_at(const uint8_t* p, int x, int y) {
  return p[(y * 64 + x) * pixel_bytes + pixel_format::alpha];
}

// Scans columns (Columns) or rows in the given order; −1 when none has an
// opaque pixel.
template <bool Columns, bool Forward>
int scan(const t_tile<64, pixel_bytes>* tile) {
  if (!tile) throw_error("error");
  t_tile_r<64, pixel_bytes> v(tile);
  if (!v.data) return -1;
  for (int i = 0; i < 64; ++i) {
    const int line = Forward ? i : 63 - i;
    for (int j = 0; j < 64; ++j)
      if (Columns ? alpha_at(v.data, line, j) : alpha_at(v.data, j, line)) return line;
  }
  return -1;
}

bool has_block(const t_tiles<64, pixel_bytes>& grid, int c, int r) { return t_tile<64, pixel_bytes>::has_data(grid.tile_at(c, r)); }

bool column_used(const t_tiles<64, pixel_bytes>& grid, int c) {
  for (int r = 0; r < grid.rows; ++r)
    if (has_block(grid, c, r)) return true;
  return false;
}

bool row_used(const t_tiles<64, pixel_bytes>& grid, int r) {
  for (int c = 0; c < grid.columns; ++c)
    if (has_block(grid, c, r)) return true;
  return false;
}

}  // namespace

int tile_first_opaque_column(const t_tile<64, pixel_bytes>* tile) { return scan<true, true>(tile); }
int tile_last_opaque_column(const t_tile<64, pixel_bytes>* tile) { return scan<true, false>(tile); }
int tile_first_opaque_row(const t_tile<64, pixel_bytes>* tile) { return scan<false, true>(tile); }
int tile_last_opaque_row(const t_tile<64, pixel_bytes>* tile) { return scan<false, false>(tile); }

int first_used_column(const t_tiles<64, pixel_bytes>& grid) {
  for (int c = 0; c < grid.columns; ++c)
    if (column_used(grid, c)) return c;
  return -1;
}

int first_used_row(const t_tiles<64, pixel_bytes>& grid) {
  for (int r = 0; r < grid.rows; ++r)
    if (row_used(grid, r)) return r;
  return -1;
}

// The result is one past the column found: with blocks in columns 0 and 2 only it is 3, which
// content_right turns back into 2.
int last_used_column(const t_tiles<64, pixel_bytes>& grid) {
  for (int c = grid.columns - 1; c >= 0; --c)
    if (column_used(grid, c)) return c + 1;
  return -1;
}

int last_used_row(const t_tiles<64, pixel_bytes>& grid) {
  for (int r = grid.rows - 1; r >= 0; --r)
    if (row_used(grid, r)) return r + 1;
  return -1;
}

int content_left(const t_tiles<64, pixel_bytes>& grid) {
  const int first = first_used_column(grid);
  if (first < 0) return -1;
  // A block may hold only transparent pixels, so a used column can give no hit and the search goes
  // on to the next.
  for (int c = first; c < grid.columns; ++c) {
    int best = -1;
    for (int r = 0; r < grid.rows; ++r) {
      const t_tile<64, pixel_bytes>* t = grid.tile_at(c, r);
      const int v = tile_first_opaque_column(t);
      // The smallest hit wins across the column's tiles, and −1 must not take part or it would
      // beat every real one: hits of 40, −1 and 12 in column 1 give 12, hence x = 64 × 1 + 12 =
      // 76.
      if (v >= 0 && (best < 0 || v < best)) best = v;
    }
    if (best >= 0) return 64 * c + best;
  }
  return -1;
}

int content_top(const t_tiles<64, pixel_bytes>& grid) {
  const int first = first_used_row(grid);
  if (first < 0) return -1;
  for (int r = first; r < grid.rows; ++r) {
    int best = -1;
    for (int c = 0; c < grid.columns; ++c) {
      const int v = tile_first_opaque_row(grid.tile_at(c, r));
      if (v >= 0 && (best < 0 || v < best)) best = v;
    }
    if (best >= 0) return 64 * r + best;
  }
  return -1;
}

int content_right(const t_tiles<64, pixel_bytes>& grid) {
  const int last = last_used_column(grid);
  if (last < 0) return -1;
  for (int c = last - 1; c >= 0; --c) {
    int best = -1;
    // Here −1 loses to every real hit by itself, so the maximum needs no test like the one in
    // content_left.
    for (int r = 0; r < grid.rows; ++r) best = std::max(best, tile_last_opaque_column(grid.tile_at(c, r)));
    if (best >= 0) return 64 * c + best;
  }
  return -1;
}

int content_bottom(const t_tiles<64, pixel_bytes>& grid) {
  const int last = last_used_row(grid);
  if (last < 0) return -1;
  for (int r = last - 1; r >= 0; --r) {
    int best = -1;
    for (int c = 0; c < grid.columns; ++c) best = std::max(best, tile_last_opaque_row(grid.tile_at(c, r)));
    if (best >= 0) return 64 * r + best;
  }
  return -1;
}

bool tile_is_transparent(const t_tile<64, pixel_bytes>* tile) {
  if (!tile) throw_error("error");
  t_tile_r<64, pixel_bytes> v(tile);
  if (!v.data) return true;
  for (int i = 0; i < 4096; ++i)
    if (v.data[pixel_bytes * i + pixel_format::alpha]) return false;
  return true;
}

bool tile_is_one_colour(const t_tile<64, pixel_bytes>* tile) {
  if (!tile) throw_error("error");
  t_tile_r<64, pixel_bytes> v(tile);
  if (!v.data) return false;
  // A row of the first pixel, then each row compared with it whole.
  uint8_t row[64 * pixel_bytes];
  for (int x = 0; x < 64; ++x) std::memcpy(row + x * pixel_bytes, v.data, pixel_bytes);
  // Colour bytes count even under alpha 0, so a fully transparent tile can still fail.
  for (int y = 0; y < 64; ++y)
    if (std::memcmp(v.data + y * sizeof row, row, sizeof row) != 0) return false;
  return true;
}

bool mask_tile_is_uniform(const t_tile<64, 1>* tile, unsigned char value) {
  if (!tile) throw_error("error");
  t_tile_r<64, 1> v(tile);
  // A tile without a block is not uniform even for value 0, although such a tile stands for all
  // zero bytes.
  if (!v.data) return false;
  for (int i = 0; i < 4096; ++i)
    if (v.data[i] != value) return false;
  return true;
}

}  // namespace paint
