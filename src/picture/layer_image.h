// A layer's pixels: the raster grid it is painted in, the vector objects shown
// beneath the paint, and the render cache where the two are combined.
#pragma once

#include "base/ptrvector.h"
#include "raster/tiles/tiles.h"

namespace paint {

class Layer;
class ImageObject;
class c_vec_object;

class LayerImage {
public:
  // Two empty grids of columns × rows on the process tile manager.
  LayerImage(Layer* layer, int columns, int rows);
  LayerImage(const LayerImage&) = delete;
  LayerImage& operator=(const LayerImage&) = delete;
  // Deletes the raster grid, the cache grid and every vector object.
  virtual ~LayerImage();

  // A vector object or the floating object has pixels under the canvas tile.
  bool objects_cover_tile(int col, int row);
  // The raster tile has pixels, or a vector object has (the floating object
  // does not count).
  bool tile_has_content(int col, int row);

  // Tile extent of raster and vector content together, -1 when empty; the
  // last row and column are one past the last used tile.
  int first_used_row();
  int first_used_column();
  int last_used_row();
  int last_used_column();

  // Makes current the topmost object with a non-zero alpha at canvas point
  // (x, y); nothing changes when none has one.
  void select_object_at(int x, int y);
  void set_current_object(c_vec_object* object) { current_object = object; }

  // Replaces the cache grid by an empty one when its size differs.
  void fit_cache(int columns, int rows);

  Tiles* cache = nullptr;  // owned; blocks only where vector content lies
  Tiles* tiles = nullptr;  // owned; the painted pixels
  Layer* layer = nullptr;
  ptrvector<c_vec_object> objects;  // bottom first; owned
  c_vec_object* current_object = nullptr;
  ImageObject* float_object = nullptr;  // not owned
};

// The object has pixels under canvas tile (col, row): one of the object tiles
// under the tile's four corners has a block (an object lies at any pixel
// offset, so a canvas tile overlaps at most four of its tiles).
bool object_covers_tile(const ImageObject& object, int col, int row);

// out: R, G, B, A of the object's pixel at canvas point (x, y); 0, 0, 0, 0
// outside its grid or on a tile without pixels.
void vec_object_pixel(unsigned char* out, const ImageObject& object, int x, int y);

}  // namespace paint
