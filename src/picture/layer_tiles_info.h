// Per-tile records of a layer: change counters for the compositor, the flag
// that asks for the render cache to be rebuilt, and the preview levels.
#pragma once

#include <cstdint>

#include "raster/tiles/tile_info.h"

namespace paint {

struct LayerTileInfo {
  int32_t change_count = 1;    // raised each time the tile changes
  int32_t composed_count = 0;  // change_count when the compositor last caught up
  uint8_t render_flag = 0;     // the render cache must be rebuilt at this tile
  int32_t preview_level = 0;
  int32_t mask_preview_level = 0;
};

class LayerTilesInfo : public t_tile_info<LayerTileInfo> {
public:
  using t_tile_info<LayerTileInfo>::t_tile_info;
};

}  // namespace paint
