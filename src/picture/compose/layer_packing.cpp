// Idle packing of a layer's tiles between user actions.
#include "base/settings/param_registry.h"
#include "picture/undo/deadline.h"
#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/pic.h"
#include "picture/vec_object.h"

namespace paint {

namespace {

// "圧縮 ﾚｲﾔｰ" packs layers at all; "圧縮 ｱｸﾃｨﾌﾞﾚｲﾔｰ" lets it touch the current one.
constexpr int pack_layers_param = 30530;
constexpr int pack_current_layer_param = 30531;

// Only raw full tiles in state 0 have packing to do.
bool packable(const t_tile<64, pixel_bytes>& t) {
  return t.data && t.state == tile_raw && t.kind == tile_kind_full;
}

}  // namespace

bool compress_grid_tiles(Tiles* grid, uint32_t deadline) {
  if (!grid) return true;
  for (int row = 0; row < grid->rows; row++) {
    for (int col = 0; col < grid->columns; col++) {
      t_tile<64, pixel_bytes>* t = grid->tile_at(col, row);
      if (!packable(*t)) continue;
      // Checked before every tile, so the deadline is overrun by one tile at most.
      if (clock_passed(deadline)) return false;
      t->compress();
    }
  }
  return true;
}

void Layer::compress_tiles(uint32_t deadline) {
  if (!get_param_bool(pack_current_layer_param) && picture && picture->current_layer == this)
    return;
  if (!get_param_bool(pack_layers_param)) return;
  Tiles* grid = image->tiles;
  raw_bytes = 0;
  stored_bytes = 0;
  for (int i = 0; i < grid->columns * grid->rows; i++) {
    const t_tile<64, pixel_bytes>& t = grid->tiles[i];
    if (!t.data) continue;
    stored_bytes += t.size;
    raw_bytes += t_tile<64, pixel_bytes>::raw_size;
  }
  if (!compress_grid_tiles(grid, deadline)) return;
  for (int i = 0; i < image->objects.size(); i++) {
    if (clock_passed(deadline)) return;
    if (!compress_grid_tiles(image->objects[i]->tiles, deadline)) return;
  }
}

}  // namespace paint
