// A layer tile seen through its layer mask, for compositing. Layer::masked_tile
// passes the layer's tile, the mask's tile at the same place (null for a layer
// without a mask) and the mask's fill_value, which stands for mask tiles
// without a block.
#pragma once

#include <cstdint>

#include "raster/tiles/tile.h"
#include "raster/tiles/tile_mgr.h"

namespace paint {

// 1. No mask, or a tile whose read view has no pixels: the tile itself.
// 2. A mask tile with pixels: scratch gets a block from mgr and every pixel the
//    tile's B, G, R with alpha div255(A × m); scratch is returned.
// 3. A mask tile without a block: a non-zero fill returns the tile itself; 0
//    returns scratch given a block and cleared (fully transparent).
// The caller owns scratch and returns its block to the manager when done.
const t_tile<64, pixel_bytes>* masked_tile(const t_tile<64, pixel_bytes>* tile, const t_tile<64, 1>* mask_tile, uint8_t mask_fill,
                                 t_tile<64, pixel_bytes>* scratch, TileMgr* mgr);

}  // namespace paint
