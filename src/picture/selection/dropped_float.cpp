#include "picture/selection/dropped_float.h"

#include "picture/image_object.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "picture/selection/float_tiles.h"
#include "picture/undo/tile_exchange.h"
#include "platform/core/kv_alloc.h"
#include "raster/surface/paper.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"

namespace paint {

namespace {

// The tile the layer holds at (col, row) so far in the drop.
t_tile<64, pixel_bytes>* copied_or_own_tile(Tiles& changed, const TileProp& taken, Layer* layer, int col, int row) {
  return taken.get(col, row) ? changed.tile_at(col, row) : layer->get_tile(col, row);
}

// The lift of Pic::move_layer_content on copies: what the drop takes out of
// the layer goes into the object, what it leaves becomes the changed tile.
// Whether it took any.
bool lift_into_copies(Pic& p, Tiles& changed, TileProp& taken, Layer* layer, FloatObject& object) {
  bool any = false;
  for (int row = 0; row < p.tile_rows; row++)
    for (int col = 0; col < p.tile_cols; col++) {
      const t_tile<64, pixel_bytes>* tile = layer->get_tile(col, row);
      if (!tile || !tile->data) continue;
      t_tile<64, pixel_bytes>* lifted = object.tiles->tile_at(col, row);
      if (p.has_selection) {
        if (!p.paper->mask_block_has_pixels(col, row)) continue;
        t_tile<64, pixel_bytes>* kept = changed.tile_at(col, row);
        clone_tile(p.tile_mgr, kept, tile);
        split_selected_tile(p, kept, lifted, col, row);
      } else {
        // The whole tile goes; the layer is left without a block there.
        clone_tile(p.tile_mgr, lifted, tile);
        clear_tile_past_canvas(p, lifted, col, row);
      }
      taken.set(col, row, 1);
      any = true;
    }
  return any;
}

// The object laid over the layer's tiles as Pic::commit_float lays it, into
// the changed tiles. Whether it changed any.
bool lay_over_copies(Pic& p, Tiles& changed, TileProp& taken, Layer* layer, const FloatObject& object) {
  bool any = false;
  for (int row = 0; row < p.tile_rows; row++)
    for (int col = 0; col < p.tile_cols; col++) {
      t_tile<64, pixel_bytes>* under = copied_or_own_tile(changed, taken, layer, col, row);
      const bool dropped = drop_object_tile(p, under, col, row, object, [&](t_tile<64, pixel_bytes>* composite) {
        // The changed tile takes the composite; what it held before goes back.
        exchange_tiles(changed.tile_at(col, row), composite);
      });
      if (!dropped) continue;
      taken.set(col, row, 1);
      any = true;
    }
  return any;
}

}  // namespace

c_dropped_float::c_dropped_float(Pic* picture) {
  FloatObject* floating = picture ? picture->floating : nullptr;
  if (!floating || !floating->layer || picture->index_of_layer(floating->layer) < 0) return;
  Pic& p = *picture;
  mgr_ = p.tile_mgr;
  listed_ = mgr_->listed();
  if (!floating->layer->is_folder()) {
    c_layer_tiles& out = add(p, floating->layer);
    out.any = lay_over_copies(p, *out.tiles, *out.taken, floating->layer, *floating);
    return;
  }
  moves_folder_ = true;
  ptrvector<Layer> inside = layers_inside_folder(p, floating->layer);
  for (int i = 0; i < inside.size(); i++) {
    Layer* layer = inside[i];
    c_layer_tiles& out = add(p, layer);
    FloatObject moved(&p);
    moved.layer = layer;
    const bool lifted = lift_into_copies(p, *out.tiles, *out.taken, layer, moved);
    moved.x = floating->x;
    moved.y = floating->y;
    out.any = lay_over_copies(p, *out.tiles, *out.taken, layer, moved) || lifted;
  }
}

c_dropped_float::~c_dropped_float() {
  layers_.clear();
  if (!mgr_ || !mgr_->lists_more_than(listed_)) return;
  mgr_->trim_to(listed_);
  kv_trim_heap();
}

c_dropped_float::c_layer_tiles& c_dropped_float::add(Pic& p, const Layer* layer) {
  layers_.push_back({layer, std::make_unique<Tiles>(p.tile_mgr, p.tile_cols, p.tile_rows),
                     std::make_unique<TileProp>(p.tile_cols, p.tile_rows)});
  return layers_.back();
}

const c_dropped_float::c_layer_tiles* c_dropped_float::find(const Layer* layer) const {
  for (const c_layer_tiles& l : layers_)
    if (l.layer == layer) return &l;
  return nullptr;
}

bool c_dropped_float::changes(const Layer* layer) const {
  const c_layer_tiles* l = find(layer);
  return l && l->any;
}

bool c_dropped_float::changes_tile(int col, int row) const {
  for (const c_layer_tiles& l : layers_)
    if (l.any && col >= 0 && row >= 0 && col < l.taken->columns && row < l.taken->rows && l.taken->get(col, row))
      return true;
  return false;
}

const t_tile<64, pixel_bytes>* c_dropped_float::tile_at(const Layer* layer, int col, int row) const {
  const c_layer_tiles* l = find(layer);
  if (!l || col < 0 || row < 0 || col >= l->taken->columns || row >= l->taken->rows || !l->taken->get(col, row))
    return nullptr;
  return l->tiles->tile_at(col, row);
}

}  // namespace paint
