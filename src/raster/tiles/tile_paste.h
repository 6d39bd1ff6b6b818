// Pasting tiles into grids at any pixel position, displaced tile copies, and
// the composition of a displaced object's tiles over one tile.
//
// Grid pixel (x, y) lies in tile (x div 64, y div 64) at (x mod 64, y mod 64).
#pragma once

#include "raster/tiles/tile.h"
#include "raster/tiles/tile_view.h"
#include "raster/tiles/tiles.h"

namespace paint {

// A tile of the grid without a block gets one from the grid's manager, cleared
// to 0 (one-channel grids: filled with fill). Positions outside the grid do
// nothing.
void ensure_tile(t_tiles<64, pixel_bytes>& grid, int column, int row);
void ensure_tile(t_tiles<64, 1>& grid, int column, int row, unsigned char fill);

// Copies the tile's 64×64 pixels into the grid with their top-left corner at
// pixel (x, y), replacing what was there; what falls outside the grid is cut.
// Creates at most the four tiles it writes into (one for an aligned paste). A
// tile without pixels pastes nothing.
void paste_tile(t_tiles<64, pixel_bytes>& grid, const t_tile<64, pixel_bytes>* tile, int x, int y);
void paste_tile(t_tiles<64, 1>& grid, const t_tile<64, 1>* tile, int x, int y, unsigned char fill);

// Copies the source into the destination displaced by (dx, dy), each −63 … 63,
// clipped to the tile: for dx >= 0 destination columns dx … 63 take source
// columns 0 … 63 − dx, for dx < 0 columns 0 … 63 + dx take −dx … 63; rows
// likewise. Nothing happens when the destination has no block, the source view
// has no pixels, or dx < −63.
void copy_tile_offset(t_tile<64, pixel_bytes>* dst, const t_tile_r<64, pixel_bytes>& src, int dx, int dy);
void copy_mask_tile_offset(t_tile<64, 1>* dst, const t_tile_r<64, 1>& src, int dx, int dy);

// Composites a source image displaced by (dx, dy) over one destination tile
// (blend_over_run_in_place, the source over the destination). With dx and dy
// brought into 0 … 63 (64 added when negative), destination pixel (u, v) takes
//   upper-left (u + 64 − dx, v + 64 − dy)  for u < dx,  v < dy
//   upper      (u − dx,      v + 64 − dy)  for u >= dx, v < dy
//   left       (u + 64 − dx, v − dy)       for u < dx,  v >= dy
//   same       (u − dx,      v − dy)       for u >= dx, v >= dy.
// Source tiles without pixels (or null) contribute nothing.
void blend_shifted_tiles(t_tile<64, pixel_bytes>* dst, const t_tile<64, pixel_bytes>* upper_left, const t_tile<64, pixel_bytes>* upper,
                         const t_tile<64, pixel_bytes>* left, const t_tile<64, pixel_bytes>* same, int dx, int dy);

}  // namespace paint
