/*
 * Owns a layer's two tile grids and its vector objects, and answers where the layer has pixels.
 * Coverage of a single tile is tested on the objects themselves, while the four extent methods
 * first have the layer render its tiles and then merge what the raster grid and the cache report.
 * Both grids start at one size; fit_cache later replaces the cache alone.
 */
#include "picture/layer_image.h"

#include <algorithm>

#include "picture/layer.h"
#include "picture/pic.h"
#include "picture/vec_object.h"
#include "raster/tiles/tile_bounds.h"

namespace paint {

LayerImage::LayerImage(Layer* layer, int columns, int rows) : layer(layer) {
  TileMgr* mgr = layer->picture->tile_mgr;
  cache = new Tiles(mgr, columns, rows);
  // The destructor does not run for a constructor that throws, so the cache grid must be freed
  // here when the second allocation fails.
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
  for (int i = 0; i < objects.size(); i++) delete objects[i];
  objects.resize(0);
}

bool object_covers_tile(const ImageObject& object, int col, int row) {
  // Tile (2, 0) spans x 128 to 191 and y 0 to 63.
  int x0 = col * 64, y0 = row * 64;
  const int corners[4][2] = {{x0, y0}, {x0 + 63, y0}, {x0, y0 + 63}, {x0 + 63, y0 + 63}};
  for (const auto& c : corners)
    if (t_tile<64, pixel_bytes>::has_data(object_tile_at(object, c[0], c[1]))) return true;
  return false;
}

namespace {

// Combines the raster's and the cache's extent (-1 meaning empty).
int combine_first(int a, int b) { return a == -1 ? b : b == -1 ? a : std::min(a, b); }
int combine_last(int a, int b) { return a == -1 ? b : b == -1 ? a : std::max(a, b); }

}  // namespace

bool LayerImage::objects_cover_tile(int col, int row) {
  for (int i = 0; i < objects.size(); i++)
    if (object_covers_tile(*objects[i], col, row)) return true;
  return float_object && object_covers_tile(*float_object, col, row);
}

bool LayerImage::tile_has_content(int col, int row) {
  if (t_tile<64, pixel_bytes>::has_data(tiles->tile_at(col, row))) return true;
  for (int i = 0; i < objects.size(); i++)
    if (object_covers_tile(*objects[i], col, row)) return true;
  return false;
}

int LayerImage::first_used_row() {
  // The cache is one of the two grids measured, so rendering has to come before its extent is
  // read.
  layer->render_all_tiles();
  return combine_first(paint::first_used_row(*tiles), paint::first_used_row(*cache));
}

int LayerImage::first_used_column() {
  layer->render_all_tiles();
  return combine_first(paint::first_used_column(*tiles), paint::first_used_column(*cache));
}

int LayerImage::last_used_row() {
  layer->render_all_tiles();
  return combine_last(paint::last_used_row(*tiles), paint::last_used_row(*cache));
}

int LayerImage::last_used_column() {
  layer->render_all_tiles();
  return combine_last(paint::last_used_column(*tiles), paint::last_used_column(*cache));
}

void LayerImage::fit_cache(int columns, int rows) {
  if (cache->columns == columns && cache->rows == rows) return;
  // The old grid is deleted only once the new one exists, so a throwing allocation leaves the
  // cache usable.
  Tiles* fresh = new Tiles(static_cast<TileMgr*>(cache->mgr), columns, rows);
  delete cache;
  cache = fresh;
}

}  // namespace paint
