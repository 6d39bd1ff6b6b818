// Rectangle transfers between tile grids and DIB sections, and DIB row and
// column fills.
//
// A transfer is given as destination origin (x, y), width and height, and source
// origin (sx, sy): source pixel (sx + i, sy + j) goes to destination pixel
// (x + i, y + j). The rectangle is first clipped to both sides (the grid's area
// is 64 × columns by 64 × rows); a negative origin moves the other origin by
// the same amount and shrinks the rectangle. Only tiles that meet the rectangle
// are touched, row segment by row segment. The per-tile steps clip the same way,
// so they may be called alone.
#pragma once

#include <climits>
#include <cstdint>

#include "base/dib/dib.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tiles.h"

namespace paint {

// Into a grid: a met tile without a block gets one from mgr, cleared to 0, then
// its covered pixels are written. 8-bit DIBs are read as grey levels
// (B = G = R = value, A = 255); 24-bit as B, G, R with A = 255; 32-bit as B, G, R
// and A from the DIB when use_alpha is set, else 255. A grey pixel takes the
// blue byte as its grey (no luminance is computed).
void dib8_to_tiles(t_tile_mgr<64, pixel_bytes>* mgr, t_tiles<64, pixel_bytes>& grid, int x, int y, int width, int height,
                   const c_dib8b_base& dib, int sx, int sy);
void dib8_to_tile(t_tile_mgr<64, pixel_bytes>* mgr, t_tiles<64, pixel_bytes>& grid, int x, int y, int width, int height,
                  const c_dib8b_base& dib, int sx, int sy, int column, int row);
void dib24_to_tiles(t_tile_mgr<64, pixel_bytes>* mgr, t_tiles<64, pixel_bytes>& grid, int x, int y, int width, int height,
                    const c_dib24_base& dib, int sx, int sy);
void dib24_to_tile(t_tile_mgr<64, pixel_bytes>* mgr, t_tiles<64, pixel_bytes>& grid, int x, int y, int width, int height,
                   const c_dib24_base& dib, int sx, int sy, int column, int row);
void dib32_to_tiles(t_tile_mgr<64, pixel_bytes>* mgr, t_tiles<64, pixel_bytes>& grid, int x, int y, int width, int height,
                    const c_dib32b_base& dib, int sx, int sy, bool use_alpha);
void dib32_to_tile(t_tile_mgr<64, pixel_bytes>* mgr, t_tiles<64, pixel_bytes>& grid, int x, int y, int width, int height,
                   const c_dib32b_base& dib, int sx, int sy, bool use_alpha, int column, int row);

// Out of a grid into the DIB at (x, y) from grid pixel (sx, sy). The grid
// transfers clip the rectangle to the DIB and the grid; the per-tile steps
// (tile_to_dib32, tile_to_dib24) take it as given and throw "error" when the
// tile's part would be written outside the DIB (rows before it stay written).
// 32-bit: B, G, R, A copied; pixels of tiles without a block become 0, 0, 0, 0.
// 24-bit: each channel c becomes ⌊(c × A + 255 × (255 − A)) / 255⌋, the pixel
// laid over white; pixels of tiles without a block become white. A grey pixel
// goes out as B = G = R = grey.
void tiles_to_dib32(c_dib32b_base& dib, int x, int y, int width, int height, const t_tiles<64, pixel_bytes>& grid, int sx,
                    int sy);
void tile_to_dib32(c_dib32b_base& dib, int x, int y, int width, int height, const t_tiles<64, pixel_bytes>& grid, int sx,
                   int sy, int column, int row);
void tiles_to_dib24(c_dib24_base& dib, int x, int y, int width, int height, const t_tiles<64, pixel_bytes>& grid, int sx,
                    int sy);
void tile_to_dib24(c_dib24_base& dib, int x, int y, int width, int height, const t_tiles<64, pixel_bytes>& grid, int sx,
                   int sy, int column, int row);

// Every pixel of one row or one column (its rows y0 … y1 − 1 inside the DIB)
// of a 24-bit DIB takes colour (0x00BBGGRR); a row or column outside the DIB
// is ignored.
void dib24_fill_row(c_dib24_base& dib, int row, uint32_t colour);
void dib24_fill_column(c_dib24_base& dib, int column, uint32_t colour, int y0 = 0, int y1 = INT_MAX);

}  // namespace paint
