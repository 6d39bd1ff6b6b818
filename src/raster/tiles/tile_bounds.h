// Where a colour grid or tile holds pixels: used tiles, the bounding box of
// opaque pixels (alpha not 0), and whole-tile tests.
#pragma once

#include "raster/tiles/tile.h"
#include "raster/tiles/tiles.h"

namespace paint {

// 0 … 63, or −1 when the tile has no pixel with A ≠ 0 (or no block); a null
// tile throws "error".
int tile_first_opaque_column(const t_tile<64, pixel_bytes>* tile);
int tile_last_opaque_column(const t_tile<64, pixel_bytes>* tile);
int tile_first_opaque_row(const t_tile<64, pixel_bytes>* tile);
int tile_last_opaque_row(const t_tile<64, pixel_bytes>* tile);

// The first tile column or row holding a tile with a block, −1 when none; the
// last forms give one past the last such column or row, −1 when none.
int first_used_column(const t_tiles<64, pixel_bytes>& grid);
int first_used_row(const t_tiles<64, pixel_bytes>& grid);
int last_used_column(const t_tiles<64, pixel_bytes>& grid);
int last_used_row(const t_tiles<64, pixel_bytes>& grid);

// The smallest x (y) of a pixel with A ≠ 0, and the largest, inclusive; −1
// when the grid has none.
int content_left(const t_tiles<64, pixel_bytes>& grid);
int content_top(const t_tiles<64, pixel_bytes>& grid);
int content_right(const t_tiles<64, pixel_bytes>& grid);
int content_bottom(const t_tiles<64, pixel_bytes>& grid);

// True when the tile has no block or every A is 0; a null tile throws "error".
bool tile_is_transparent(const t_tile<64, pixel_bytes>* tile);
// True when the tile has a block and every pixel equals the first, all its
// bytes alpha included; a null tile throws "error".
bool tile_is_one_colour(const t_tile<64, pixel_bytes>* tile);
// True when all 4096 bytes equal value; false for a tile without a block; a
// null tile throws "error".
bool mask_tile_is_uniform(const t_tile<64, 1>* tile, unsigned char value);

}  // namespace paint
