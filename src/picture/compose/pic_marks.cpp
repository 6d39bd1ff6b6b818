// Change marks: how a changed tile is queued for recomposition, in the
// picture's table and in the layers' change counters.
#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/layer_list.h"
#include "picture/layer_node.h"
#include "picture/layer_tiles_info.h"
#include "picture/pic.h"
#include "picture/image_object.h"
#include "raster/surface/paper.h"

namespace paint {

namespace {

bool float_covers(const FloatObject* object, const Layer* layer, int col, int row) {
  if (!object || object->layer != layer) return false;
  const int x = col * 64, y = row * 64;
  const int corners[4][2] = {{x, y}, {x + 63, y}, {x, y + 63}, {x + 63, y + 63}};
  for (const auto& c : corners)
    if (t_tile<64, pixel_bytes>::has_data(object_tile_at(*object, c[0], c[1]))) return true;
  return false;
}

// Where the layer shows at the tile: raises the change counter of the layer
// and of every layer up its node's target chain, then marks the tile.
void refresh_tile(Pic* picture, Layer* layer, int col, int row) {
  if (!layer->image->tile_has_content(col, row) &&
      !float_covers(picture->floating, layer, col, row) &&
      !float_covers(picture->transform_float, layer, col, row))
    return;
  for (LayerNode* node = layer->node; node && node->layer; node = node->target)
    node->layer->tiles_info->at(col, row).change_count++;
  picture->mark_layer_tile(layer, col, row);
}

}  // namespace

void Pic::mark_tile(int col, int row) {
  paper->tiles_info->at(col, row).state = 0;
  c_pic_tile_info& info = tiles_info->at(col, row);
  info.content_counter++;
  info.dirty = 1;
  info.composite_counter++;
}

void Pic::mark_all_tiles() {
  for (int row = 0; row < tile_rows; row++)
    for (int col = 0; col < tile_cols; col++) mark_tile(col, row);
}

void Pic::mark_layer_tile(Layer* layer, int col, int row) {
  mark_tile(col, row);
  if (layer) {
    layer->mark_tile_changed(col, row, 1);
  } else {
    for (int i = 0; i < layers->layers.size(); i++)
      layers->layers[i]->mark_tile_changed(col, row, 1);
  }
}

void Pic::refresh_layer_tiles(Layer* layer) {
  if (!layer) return;
  for (int row = 0; row < tile_rows; row++)
    for (int col = 0; col < tile_cols; col++) refresh_tile(this, layer, col, row);
  if (!layer->is_folder() || !layer->pass_through) return;
  // The contents of a pass-through folder blend into the level around it.
  ptrvector<Layer>& list = layers->layers;
  const int top = list.index_of(layer);
  for (int i = top - 1; i >= 0 && list[i]->level > layer->level; i--) {
    Layer* inner = list[i];
    if (!inner->node) continue;
    for (int row = 0; row < tile_rows; row++)
      for (int col = 0; col < tile_cols; col++) refresh_tile(this, inner, col, row);
    if (inner->node->target && inner->node->target->layer)
      refresh_layer_tiles(inner->node->target->layer);
  }
}

}  // namespace paint
