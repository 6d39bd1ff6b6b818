// Per-tile records of a picture: the counters and dirty bits that keep the
// flattened image and the work surface in step with the layers.
#pragma once

#include <cstdint>

#include "raster/tiles/tile_info.h"

namespace paint {

class Layer;

struct c_pic_tile_info {
  int32_t composite_counter = 0;  // raised each time the composite tile changes
  int32_t content_counter = 0;    // raised each time a layer tile here changes
  Layer* loaded_layer = nullptr;  // sub-current layer whose alpha the work surface holds
  int32_t loaded_change_counter = 0;  // that layer tile's change counter at the load
  int32_t dirty = 0;  // 1: recompose before a view shows it; 2: the picture's own passes
  // The flattened image holds a composite of this tile. Until then its pixels
  // there are whatever fresh memory holds (see Pic::compose_unwritten).
  uint8_t written = 0;
  // Until then, bit f (2, 4 or 8) set: the reduced copy at 1/f holds the
  // background over this tile, filled there alone because no layer has pixels
  // here (Pic::compose_unwritten for a level).
  uint8_t filled_levels = 0;
};

class PicTilesInfo : public t_tile_info<c_pic_tile_info> {
public:
  using t_tile_info<c_pic_tile_info>::t_tile_info;
};

}  // namespace paint
