#include "picture/layer_image.h"

#include "picture/layer.h"
#include "picture/pic.h"

namespace paint {

LayerImage::LayerImage(Layer* layer, int columns, int rows) : layer(layer) {
  TileMgr* mgr = layer->picture->tile_mgr;
  cache = new Tiles(mgr, columns, rows);
  try {
    tiles = new Tiles(mgr, columns, rows);
  } catch (...) {
    delete cache;
    throw;
  }
}

LayerImage::~LayerImage() {
  delete tiles;
  delete cache;
}

void LayerImage::fit_cache(int columns, int rows) {
  if (cache->columns == columns && cache->rows == rows) return;
  Tiles* fresh = new Tiles(static_cast<TileMgr*>(cache->mgr), columns, rows);
  delete cache;
  cache = fresh;
}

}  // namespace paint
