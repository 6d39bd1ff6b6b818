/*
 * Copies the current layer's tiles around the selection into a bitmap, then draws that bitmap,
 * turned, into the tiles of a separate render object that the layer reaches through float_object.
 * Each new angle is rendered from the same copy, so turns do not build on one another, and the
 * layer's own tiles are only read here.
 */
#include "picture/trans_object.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "base/debug_log.h"
#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/pic.h"
#include "platform/core/errors.h"
#include "raster/tiles/tile_view.h"

namespace paint {

c_vec_object2::c_vec_object2(CPicture* picture) : c_vec_object(picture) { dputs("ctor"); }

c_vec_object2::~c_vec_object2() { dputs("dtor"); }

c_trans_object::c_trans_object(Pic* pic) : picture(pic) {
  layer = pic->get_current_layer();
  if (!layer) throw_error("error");
  // Whole tiles around the selection; C++ division truncates toward zero.
  left = pic->selection_left() / 64 * 64;
  top = pic->selection_top() / 64 * 64;
  // Rounded up where left and top are rounded down: a selection from 70 to 130 gives 64 to 192.
  right = (pic->selection_right() + 63) / 64 * 64;
  bottom = (pic->selection_bottom() + 63) / 64 * 64;
  auto copy = std::make_unique<c_bitmap2<unsigned char, pixel_bytes>>(std::max(0, right - left),
                                                            std::max(0, bottom - top));
  // Every layer tile meeting the area, whole pixels, the selection mask aside.
  for (int r = 0; r < pic->tile_rows; r++) {
    for (int c = 0; c < pic->tile_cols; c++) {
      // Strict comparisons leave out tiles that only share an edge with the area: for 64 to 192,
      // columns 1 and 2 pass, 0 and 3 do not.
      if (!(64 * c < right && 64 * r < bottom && left < 64 * c + 64 && top < 64 * r + 64)) continue;
      t_tile_r<64, pixel_bytes> view(layer->get_tile(c, r));
      if (!view.data) continue;
      for (int y = 0; y < 64; y++)
        std::memcpy(copy->pixel(64 * c - left, 64 * r - top + y), view.data + y * 64 * pixel_bytes,
                    64 * pixel_bytes);
    }
  }
  source = copy.release();
  try {
    render_object = new c_vec_object2(pic);
    render();
  } catch (...) {
    // The destructor does not run for a constructor that throws, so both owned objects are freed
    // here; render_object is still null if creating it failed.
    delete render_object;
    delete source;
    throw;
  }
  layer->image->float_object = render_object;
}

c_trans_object::~c_trans_object() {
  // Pic::start_transform builds the new source before deleting the old one, so the layer may
  // already show the newer object, which must stay.
  if (layer && layer->image && layer->image->float_object == render_object)
    layer->image->float_object = nullptr;
  delete render_object;
  delete source;
}

c_rotation c_trans_object::rotation() const {
  c_rotation r;
  r.left = left;
  r.top = top;
  r.right = right;
  r.bottom = bottom;
  r.angle = angle;
  r.scale = scale;
  return r;
}

void c_trans_object::render() {
  const c_rotation r = rotation();
  Tiles* grid = render_object->tiles;
  for (int row = 0; row < grid->rows; row++) {
    for (int col = 0; col < grid->columns; col++) {
      t_tile<64, pixel_bytes>* tile = grid->tile_at(col, row);
      if (!rotated_tile_touches(r, *source, col, row)) {
        if (tile->data) grid->mgr->release_tile(tile);
        continue;
      }
      grid->mgr->alloc_tile(tile);
      t_tile_w<64, pixel_bytes> view(tile);
      render_rotated_tile(view.data, *source, r, col, row);
    }
  }
}

void c_trans_object::set_angle(double a) {
  Tiles* grid = render_object->tiles;
  const int count = grid->columns * grid->rows;
  // Noted before render(), which releases the blocks of tiles the new image misses; afterwards the
  // tiles that only the old image covered could no longer be told.
  std::vector<uint8_t> covered(count);
  for (int i = 0; i < count; i++) covered[i] = grid->tiles[i].data != nullptr;
  angle = a;
  render();
  // The layer shows the new image; every tile the old or the new one covers is marked.
  layer->image->float_object = render_object;
  for (int row = 0; row < grid->rows; row++)
    for (int col = 0; col < grid->columns; col++)
      if (covered[col + row * grid->columns] || grid->tile_at(col, row)->data)
        picture->mark_layer_tile(layer, col, row);
}

}  // namespace paint
