// Image objects: a tile grid of the picture's tile size shown displaced over a
// layer. The floating selection, copied clips and the vector objects of layers
// are image objects; composite_float_object lays one over a layer tile during
// compositing and when the object is dropped into its layer.
#pragma once

#include <cstdint>

#include "raster/tiles/tile.h"
#include "raster/tiles/tiles.h"

namespace paint {

class CPicture;
class Layer;

class ImageObject {
public:
  Tiles* tiles;        // owned; on the picture's tile manager, the picture's columns and rows
  CPicture* picture;   // not owned
  int32_t x = 0, y = 0;  // object pixel (u, v) is shown at canvas pixel (u + x, v + y)

  explicit ImageObject(CPicture* picture);
  virtual ~ImageObject();
  ImageObject(const ImageObject&) = delete;
  ImageObject& operator=(const ImageObject&) = delete;

  // Replaces the grid by a new empty one with the same manager, columns and
  // rows (the new one is made first, then the old one deleted).
  void reset_tiles();
};

class FloatObject : public ImageObject {
public:
  Layer* layer = nullptr;  // the layer the object floats over or came from; not owned

  explicit FloatObject(CPicture* picture) : ImageObject(picture) {}
  ~FloatObject() override = default;
};

class ClipObject : public FloatObject {
public:
  explicit ClipObject(CPicture* picture) : FloatObject(picture) {}
  ~ClipObject() override = default;
};

// The object tile under canvas pixel (px, py), or null (left of or above the
// object, or past its grid).
const t_tile<64, pixel_bytes>* object_tile_at(const ImageObject& object, int px, int py);

// Lays the object over layer tile (column, row). The object tiles under the
// tile's four corner pixels are looked up; when none of them has a block the
// layer tile is returned untouched (and scratch is not). Otherwise scratch
// (when it is not the layer tile) gets a block of its own kind from mgr (a
// drop gives it the layer tile's kind and colour) and the layer tile's
// pixels — a layer tile that is also the scratch and has no block gets a cleared
// one — the object is composited over it by blend_shifted_tiles with the
// offset's remainders (sign of the dividend), and scratch is returned.
t_tile<64, pixel_bytes>* composite_float_object(TileMgr* mgr, t_tile<64, pixel_bytes>* scratch, t_tile<64, pixel_bytes>* layer_tile, int column,
                                      int row, const ImageObject& object);

}  // namespace paint
