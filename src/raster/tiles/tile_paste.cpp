/*
 * Writes images that sit at arbitrary pixel offsets into 64 × 64 tiles, either replacing pixels or
 * blending over them. A paste opens a read view of the source, makes sure the grid tiles under it
 * have blocks, then calls copy_offset once for each of up to four tiles. Blocks have to exist
 * before the copies, because a write view allocates nothing. The blend goes the other way: it
 * fills one destination tile from the four source tiles that a displaced image lays over it.
 */
#include "raster/tiles/tile_paste.h"

#include <algorithm>
#include <cstring>

#include "raster/blend/blend_run.h"

namespace paint {

namespace {

template <int BPP>
void give_cleared_block(t_tiles<64, BPP>& grid, int column, int row, unsigned char fill) {
  // A tile that already has a block keeps its pixels, so several pastes can build up in the same
  // tile.
  t_tile<64, BPP>* tile = grid.tile_at(column, row);
  if (!tile || tile->data) return;
  // A tile without a block shows nothing whatever its kind; it becomes plain pixels.
  tile->kind = tile_kind_full;
  tile->state = tile_raw;
  // The kind is set first because alloc_tile picks the block size by it. The block arrives with
  // old contents and the state untouched, hence the memset and the state set here.
  grid.mgr->alloc_tile(tile);
  std::memset(tile->data, fill, t_tile<64, BPP>::raw_size);
}

template <int BPP>
void copy_offset(t_tile<64, BPP>* dst, const uint8_t* src, int dx, int dy) {
  // Refusing here, before the write view exists, leaves the change counter alone. The limits also
  // let paste call this blindly: a displacement of −64 or less shares no column or row with the
  // tile.
  if (!dst || !dst->data || !src || dx < -63 || dx > 63 || dy > 63) return;
  if (dy < -63) return;
  t_tile_w<64, BPP> w(dst);
  if (!w.data) return;
  // With dx = 36, columns 36 … 63 take source columns 0 … 27; with dx = −28, columns 0 … 35 take
  // 28 … 63.
  const int x0 = std::max(dx, 0), x1 = std::min(64 + dx, 64);  // destination columns
  const int y0 = std::max(dy, 0), y1 = std::min(64 + dy, 64);
  for (int y = y0; y < y1; ++y)
    std::memcpy(w.data + (y * 64 + x0) * BPP, src + ((y - dy) * 64 + x0 - dx) * BPP, size_t(x1 - x0) * BPP);
}

// Truncating division and its remainder, as the tile positions of a paste use them.
template <int BPP, class... Fill>
void paste(t_tiles<64, BPP>& grid, const t_tile<64, BPP>* tile, int x, int y, Fill... fill) {
  t_tile_r<64, BPP> src(tile);
  if (!src.data) return;
  // (c2, r2) is the tile of the last pasted pixel. For x = 100 that gives c = 1 and c2 = 163 / 64
  // = 2; for an aligned x = 128 both are 2, so no further column gets a block.
  const int c = x / 64, r = y / 64, c2 = (x + 63) / 64, r2 = (y + 63) / 64;
  ensure_tile(grid, c, r, fill...);
  ensure_tile(grid, c2, r, fill...);
  ensure_tile(grid, c2, r2, fill...);
  ensure_tile(grid, c, r2, fill...);
  // The remainder keeps the sign of x. For x = −10, c is 0 and dx is −10, so tile 0 takes source
  // columns 10 … 63, and the call for tile 1 gets −74 and does nothing.
  const int dx = x % 64, dy = y % 64;
  copy_offset<BPP>(grid.tile_at(c, r), src.data, dx, dy);
  copy_offset<BPP>(grid.tile_at(c + 1, r), src.data, dx - 64, dy);
  copy_offset<BPP>(grid.tile_at(c, r + 1), src.data, dx, dy - 64);
  copy_offset<BPP>(grid.tile_at(c + 1, r + 1), src.data, dx - 64, dy - 64);
}

}  // namespace

void ensure_tile(t_tiles<64, pixel_bytes>& grid, int column, int row) { give_cleared_block(grid, column, row, 0); }

void ensure_tile(t_tiles<64, 1>& grid, int column, int row, unsigned char fill) {
  give_cleared_block(grid, column, row, fill);
}

void paste_tile(t_tiles<64, pixel_bytes>& grid, const t_tile<64, pixel_bytes>* tile, int x, int y) { paste<pixel_bytes>(grid, tile, x, y); }

void paste_tile(t_tiles<64, 1>& grid, const t_tile<64, 1>* tile, int x, int y, unsigned char fill) {
  paste<1>(grid, tile, x, y, fill);
}

void copy_tile_offset(t_tile<64, pixel_bytes>* dst, const t_tile_r<64, pixel_bytes>& src, int dx, int dy) {
  copy_offset<pixel_bytes>(dst, src.data, dx, dy);
}

void copy_mask_tile_offset(t_tile<64, 1>* dst, const t_tile_r<64, 1>& src, int dx, int dy) {
  copy_offset<1>(dst, src.data, dx, dy);
}

void blend_shifted_tiles(t_tile<64, pixel_bytes>* dst, const t_tile<64, pixel_bytes>* upper_left, const t_tile<64, pixel_bytes>* upper,
                         const t_tile<64, pixel_bytes>* left, const t_tile<64, pixel_bytes>* same, int dx, int dy) {
  // A displacement of −10 becomes 54, so the caller has to choose the four tiles for the wrapped
  // value.
  if (dx < 0) dx += 64;
  if (dy < 0) dy += 64;
  if (dx < 0 || dy < 0 || dx > 63 || dy > 63) return;
  t_tile_w<64, pixel_bytes> w(dst);
  if (!w.data) return;
  // Each source tile covers one quadrant of the destination: destination
  // columns [u0, u1) and rows [v0, v1), read at (u + ox, v + oy).
  struct part {
    const t_tile<64, pixel_bytes>* tile;
    int u0, u1, v0, v1, ox, oy;
  } const parts[4] = {
      {upper_left, 0, dx, 0, dy, 64 - dx, 64 - dy},
      {upper, dx, 64, 0, dy, -dx, 64 - dy},
      {left, 0, dx, dy, 64, 64 - dx, -dy},
      {same, dx, 64, dy, 64, -dx, -dy},
  };
  // With dx = 10 and dy = 0 both upper parts have no rows; left fills columns 0 … 9 from its
  // columns 54 … 63, and same fills 10 … 63 from 0 … 53.
  for (const part& p : parts) {
    if (p.u0 >= p.u1 || p.v0 >= p.v1 || !t_tile<64, pixel_bytes>::has_data(p.tile)) continue;
    t_tile_r<64, pixel_bytes> src(p.tile);
    if (!src.data) continue;
    for (int v = p.v0; v < p.v1; ++v)
      blend_over_run_in_place(w.data + (v * 64 + p.u0) * pixel_bytes,
                              src.data + ((v + p.oy) * 64 + p.u0 + p.ox) * pixel_bytes,
                              p.u1 - p.u0);
  }
}

}  // namespace paint
