/*
 * Builds a mask's empty tile grid in the picture's tile dimensions, and frees that grid and the
 * preview along with the mask.
 */
#include "picture/layer_mask.h"

#include "base/dib/dib.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "platform/core/errors.h"

namespace paint {

LayerMask::LayerMask(Layer* layer) : layer(layer) {
  if (!layer || !layer->picture) throw_error();
  CPicture* pic = layer->picture;
  tiles = new ScTiles(pic->mask_tile_mgr, pic->tile_cols, pic->tile_rows);
}

LayerMask::~LayerMask() {
  delete preview;
  delete tiles;
}

}  // namespace paint
