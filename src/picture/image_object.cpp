/*
 * Owns an object's tile grid and composites it, displaced by its offset, onto layer tiles.
 * object_tile_at turns a canvas pixel into an object tile; composite_float_object uses it to find
 * the sources, prepares a destination and blends into it. Callers must go on with the returned
 * tile, which is either the layer tile or the scratch.
 */
#include "picture/image_object.h"

#include <cstring>

#include "picture/cpicture.h"
#include "raster/tiles/tile_paste.h"
#include "raster/tiles/tile_view.h"

namespace paint {

ImageObject::ImageObject(CPicture* pic)
    : tiles(new Tiles(pic->tile_mgr, pic->tile_cols, pic->tile_rows)), picture(pic) {}

ImageObject::~ImageObject() { delete tiles; }

void ImageObject::reset_tiles() {
  // The old grid supplies the manager and size, so it must outlive this construction.
  Tiles* fresh = new Tiles(static_cast<TileMgr*>(tiles->mgr), tiles->columns, tiles->rows);
  delete tiles;
  tiles = fresh;
}

const t_tile<64, pixel_bytes>* object_tile_at(const ImageObject& object, int px, int py) {
  const int dx = px - object.x, dy = py - object.y;
  // Tested before dividing: integer division truncates towards zero, so -1 / 64 would wrongly pick
  // column 0.
  if (dx < 0 || dy < 0) return nullptr;
  return object.tiles->tile_at(dx / 64, dy / 64);
}

t_tile<64, pixel_bytes>* composite_float_object(TileMgr* mgr, t_tile<64, pixel_bytes>* scratch, t_tile<64, pixel_bytes>* layer_tile, int column,
                                      int row, const ImageObject& object) {
  const int x0 = 64 * column, y0 = 64 * row;
  // A layer tile straddles at most two object columns and two rows, so its corners reach them all.
  // With object.x = 10, column 1 spans 64 to 127: 54 / 64 gives object column 0, 117 / 64 gives
  // column 1.
  const t_tile<64, pixel_bytes>* corner[4] = {
      object_tile_at(object, x0, y0),
      object_tile_at(object, x0 + 63, y0),
      object_tile_at(object, x0, y0 + 63),
      object_tile_at(object, x0 + 63, y0 + 63),
  };
  bool any = false;
  for (const t_tile<64, pixel_bytes>* t : corner) any |= t_tile<64, pixel_bytes>::has_data(t);
  if (!any) return layer_tile;

  if (scratch != layer_tile) {
    // The scratch keeps the kind and colour its caller gave it: a drop into
    // a one-bit or eight-bit layer leaves a tile of that layer's kind, whose
    // colour is the layer's.
    if (!scratch->data) {
      scratch->state = tile_raw;
      mgr->alloc_tile(scratch);
    }
    assign_tile(scratch, layer_tile);
  } else if (!scratch->data) {
    scratch->kind = tile_kind_full;
    scratch->state = tile_raw;
    mgr->alloc_tile(scratch);
    std::memset(scratch->data, 0, t_tile<64, pixel_bytes>::raw_size);
  }
  blend_shifted_tiles(scratch, corner[0], corner[1], corner[2], corner[3], object.x % 64, object.y % 64);
  return scratch;
}

}  // namespace paint
