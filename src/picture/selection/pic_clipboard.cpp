// Copy, cut, paste and the floating selection: pixels taken out of the
// current layer through the selection mask and put somewhere else. Whole tiles
// move between the layer, the floating selection and the records by exchanging
// blocks wherever no per-pixel split is needed.
//
// Per pixel, a the layer's alpha and m the selection byte (B, G, R unchanged):
//   copy   alpha = (a × m × 257 + 255) >> 16
//   clear  alpha = a × (255 − m) div 255
//   lift   floating alpha = m × a div 255, remaining alpha = a × (255 − m) div 255
#include <algorithm>
#include <cstring>
#include <memory>

#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/selection/float_tiles.h"
#include "picture/undo/move_records.h"
#include "picture/pic.h"
#include "picture/undo/tile_exchange.h"
#include "picture/undo/undo_paint_data.h"
#include "platform/core/errors.h"
#include "raster/bitmap/bitmap_shift.h"
#include "picture/image_object.h"
#include "raster/surface/paper.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"

namespace paint {

namespace {

// The record keeps a copy of the layer tile, once.
void save_copy(UndoPaintData* record, TileMgr* mgr, t_tile<64, pixel_bytes>* tile, int col, int row) {
  if (record->saved(col, row)) return;
  clone_tile(mgr, record->tiles->tile_at(col, row), tile);
  record->props->set(col, row, 1);
}

// Lifts the layer's tiles into the object: split through the selection, or
// whole tiles handed over without one. A record, when given, saves each
// lifted tile first.
void lift_tiles(Pic& p, Layer* layer, FloatObject* object, UndoPaintData* record) {
  for (int row = 0; row < p.tile_rows; row++) {
    for (int col = 0; col < p.tile_cols; col++) {
      t_tile<64, pixel_bytes>* tile = layer->get_tile(col, row);
      if (!tile || !tile->data) continue;
      t_tile<64, pixel_bytes>* lifted = object->tiles->tile_at(col, row);
      if (p.has_selection) {
        if (!p.paper->mask_block_has_pixels(col, row)) continue;
        if (record) save_copy(record, p.tile_mgr, tile, col, row);
        split_selected_tile(p, tile, lifted, col, row);
      } else {
        if (record) save_copy(record, p.tile_mgr, tile, col, row);
        exchange_tiles(tile, lifted);
        clear_tile_past_canvas(p, lifted, col, row);
      }
    }
  }
}

}  // namespace

// --- the steps shared with the drop worked out beside the picture ---------------

void clear_tile_past_canvas(const Pic& p, t_tile<64, pixel_bytes>* tile, int col, int row) {
  const int x0 = std::clamp(int(p.width) - 64 * col, 0, 64), y0 = std::clamp(int(p.height) - 64 * row, 0, 64);
  if (x0 == 64 && y0 == 64) return;
  t_tile_w<64, pixel_bytes> view(tile);
  if (!view.data) return;
  for (int y = 0; y < 64; y++) {
    const int from = y < y0 ? x0 : 0;
    if (from < 64) std::memset(view.data + (y * 64 + from) * pixel_bytes, 0, size_t(64 - from) * pixel_bytes);
  }
}

void split_selected_tile(const Pic& p, t_tile<64, pixel_bytes>* tile, t_tile<64, pixel_bytes>* lifted, int col,
                         int row) {
  lifted->kind = tile->kind;
  lifted->r = tile->r;
  lifted->g = tile->g;
  lifted->b = tile->b;
  p.tile_mgr->alloc_tile(lifted);
  t_tile_w<64, pixel_bytes> layer_view(tile);
  t_tile_w<64, pixel_bytes> lifted_view(lifted);
  uint8_t* up = lifted_view.data;
  for_each_masked_pixel(p, col, row, layer_view.data, [&up](uint8_t* p, int m) {
    for (int c = 0; c < pixel_format::alpha; c++) up[c] = p[c];
    up[pixel_format::alpha] = uint8_t(m * p[pixel_format::alpha] / 255);
    p[pixel_format::alpha] = uint8_t(p[pixel_format::alpha] * (255 - m) / 255);
    up += pixel_bytes;
  });
}

ptrvector<Layer> layers_inside_folder(Pic& p, Layer* folder) {
  ptrvector<Layer> inside;
  int depth = 1;
  int i = p.index_of_layer(folder) - 1;
  for (; i >= 0; i--) {
    Layer* layer = p.get_layer(i);
    if (layer->is_folder()) depth++;
    if (layer->is_folder_end() && --depth == 0) break;
  }
  for (int k = std::max(i, 0); k < p.index_of_layer(folder); k++) inside.push_back(p.get_layer(k));
  return inside;
}

// --- copy, cut and paste ----------------------------------------------------------

ClipObject* Pic::copy_selection() {
  if (!current_layer) throw_error();
  if (!has_selection) return nullptr;
  auto clip = std::make_unique<ClipObject>(this);
  clip->layer = current_layer;
  for (int row = 0; row < tile_rows; row++) {
    for (int col = 0; col < tile_cols; col++) {
      t_tile<64, pixel_bytes>* tile = current_layer->get_tile(col, row);
      if (!tile->data || !paper->mask_block_has_pixels(col, row)) continue;
      t_tile<64, pixel_bytes>* copy = clip->tiles->tile_at(col, row);
      copy->kind = tile_kind_full;
      tile_mgr->alloc_tile(copy);
      copy_tile(copy, tile);
      t_tile_w<64, pixel_bytes> view(copy);
      for_each_masked_pixel(*this, col, row, view.data,
                            [](uint8_t* px, int m) { px[pixel_format::alpha] = uint8_t((px[pixel_format::alpha] * m * 257 + 255) >> 16); });
    }
  }
  return clip.release();
}

ClipObject* Pic::cut_selection() {
  if (!current_layer) throw_error();
  std::unique_ptr<ClipObject> clip(copy_selection());
  clear_selected_area();
  return clip.release();
}

void Pic::clear_selected_area() {
  if (!current_layer) throw_error();
  Layer* layer = current_layer;
  auto record = std::make_unique<UndoPaintData>(tile_mgr, tile_cols, tile_rows, layer);
  for (int row = 0; row < tile_rows; row++) {
    for (int col = 0; col < tile_cols; col++) {
      t_tile<64, pixel_bytes>* tile = layer->get_tile(col, row);
      if (!tile->data || !paper->mask_block_has_pixels(col, row)) continue;
      save_copy(record.get(), tile_mgr, tile, col, row);
      mark_layer_tile(layer, col, row);
      t_tile_w<64, pixel_bytes> view(tile);
      for_each_masked_pixel(*this, col, row, view.data,
                            [](uint8_t* px, int m) { px[pixel_format::alpha] = uint8_t(px[pixel_format::alpha] * (255 - m) / 255); });
    }
  }
  push_undo(record.release());
}

Layer* Pic::paste_as_layer(ClipObject* clip) {
  if (!current_layer) throw_error();
  if (!clip) return nullptr;
  Layer* layer = new_layer(index_of_layer(current_layer) + 1);
  const int cols = std::min(clip->tiles->columns, int(tile_cols));
  const int rows = std::min(clip->tiles->rows, int(tile_rows));
  for (int row = 0; row < rows; row++) {
    for (int col = 0; col < cols; col++) {
      t_tile<64, pixel_bytes>* source = clip->tiles->tile_at(col, row);
      if (!source->data) continue;
      clone_tile(tile_mgr, layer->get_tile(col, row), source);
      mark_layer_tile(layer, col, row);
    }
  }
  set_current_layer(layer);
  return layer;
}

// --- the floating selection -------------------------------------------------------

void Pic::commit_layer_op() {
  if (!current_layer) return;
  if (current_layer->is_folder()) {
    lift_folder_selection();
    return;
  }
  push_undo(lift_layer_selection());
}

UndoMoveSelect* Pic::lift_layer_selection() {
  if (!current_layer) throw_error();
  if (floating) commit_float();
  auto record = std::make_unique<UndoMoveSelect>(tile_mgr, tile_cols, tile_rows, current_layer);
  auto object = std::make_unique<FloatObject>(this);
  object->layer = current_layer;
  lift_tiles(*this, current_layer, object.get(), record.get());
  floating = object.release();
  pending_move = record.get();
  refresh_layer_tiles(current_layer);
  return record.release();
}

void Pic::lift_folder_selection() {
  if (!current_layer) return;
  if (floating) commit_float();
  auto object = std::make_unique<FloatObject>(this);
  object->layer = current_layer;
  // The folder's own grid holds its composed look; the layers inside move only
  // when it is dropped.
  lift_tiles(*this, current_layer, object.get(), nullptr);
  floating = object.release();
  refresh_layer_tiles(current_layer);
}

void Pic::set_object_bounds(int x, int y) {
  if (!floating || (floating->x == x && floating->y == y)) return;
  refresh_layer_tiles(floating->layer);
  floating->x = x;
  floating->y = y;
  refresh_layer_tiles(floating->layer);
  end_stroke();
  if (pending_move) {
    pending_move->x = x;
    pending_move->y = y;
  }
}

void Pic::drop_object_tiles(FloatObject* object, UndoPaintData* record) {
  Layer* layer = object->layer;
  for (int row = 0; row < tile_rows; row++) {
    for (int col = 0; col < tile_cols; col++) {
      t_tile<64, pixel_bytes>* tile = layer->get_tile(col, row);
      const bool dropped = drop_object_tile(*this, tile, col, row, *object, [&](t_tile<64, pixel_bytes>* composite) {
        if (!record->saved(col, row)) {
          t_tile<64, pixel_bytes>* saved = record->tiles->tile_at(col, row);
          if (saved->data) throw_error();
          exchange_tiles(tile, saved);
          record->props->set(col, row, 1);
        }
        // The layer takes the composite; what it held before is already part
        // of it (or was nothing) and goes back to the free lists.
        exchange_tiles(tile, composite);
      });
      if (dropped) mark_layer_tile(layer, col, row);
    }
  }
}

// Takes the floating selection off the picture after its pixels were dealt with.
void Pic::discard_floating() {
  if (!floating) return;
  // Refreshed while the object is still there, so the tiles it covered are
  // recomposed too.
  if (floating->layer && index_of_layer(floating->layer) >= 0) refresh_layer_tiles(floating->layer);
  delete floating;
  floating = nullptr;
  pending_move = nullptr;
  end_stroke();
}

void Pic::commit_float() {
  if (!floating) return;
  FloatObject* object = floating;
  Layer* layer = object->layer;
  if (layer->is_folder()) {
    auto set = std::make_unique<UndoSet>();
    ptrvector<Layer> inside = layers_inside_folder(*this, layer);
    for (int i = 0; i < inside.size(); i++)
      set->records.push_back(move_layer_content(inside[i], object->x, object->y));
    // The folder's grid gave its blocks to the floating object; it is
    // composed again from the layers inside.
    discard_floating();
    push_undo(set.release());
  } else {
    UndoPaintData* record = pending_move ? static_cast<UndoPaintData*>(pending_move) : pending_paint;
    if (!record) throw_error();
    drop_object_tiles(object, record);
    discard_floating();
  }
  end_stroke();
}

c_undo_move_select2* Pic::move_layer_content(Layer* layer, int x, int y) {
  refresh_layer_tiles(layer);
  auto record = std::make_unique<c_undo_move_select2>(tile_mgr, tile_cols, tile_rows, layer);
  FloatObject object(this);
  object.layer = layer;
  lift_tiles(*this, layer, &object, record.get());
  object.x = record->x = x;
  object.y = record->y = y;
  drop_object_tiles(&object, record.get());
  end_stroke();
  refresh_layer_tiles(layer);
  return record.release();
}

void Pic::handle_pending_paint() {
  if (!transform_float) return;
  if (!pending_paint) throw_error();
  std::unique_ptr<FloatObject> object(transform_float);
  drop_object_tiles(object.get(), pending_paint);
  refresh_layer_tiles(object->layer);
  transform_float = nullptr;
  object.reset();
  end_stroke();
  end_stroke();
}

// --- move records -----------------------------------------------------------------

UndoData* Pic::apply_move_record(UndoData* record) {
  switch (record->kind) {
    case UndoMoveSelect::record_kind:
    case c_undo_move_select2::record_kind: {
      auto& r = static_cast<UndoPaintData&>(*record);
      const bool whole = record->kind == c_undo_move_select2::record_kind;
      const int x = whole ? static_cast<c_undo_move_select2&>(r).x : static_cast<UndoMoveSelect&>(r).x;
      const int y = whole ? static_cast<c_undo_move_select2&>(r).y : static_cast<UndoMoveSelect&>(r).y;
      std::unique_ptr<UndoData> inverse;
      if (whole)
        inverse = std::make_unique<RedoMoveSelect2>(r.layer, x, y);
      else
        inverse = std::make_unique<RedoMoveSelect>(r.layer, x, y);
      for (int row = 0; row < tile_rows; row++)
        for (int col = 0; col < tile_cols; col++) {
          if (!r.saved(col, row)) continue;
          t_tile<64, pixel_bytes>* tile = r.layer->get_tile(col, row);
          exchange_tiles(tile, r.tiles->tile_at(col, row));
          mark_layer_tile(r.layer, col, row);
        }
      // A selection floating now is thrown away, not dropped.
      discard_floating();
      end_stroke();
      return inverse.release();
    }
    case RedoMoveSelect::record_kind: {
      auto& r = static_cast<RedoMoveSelect&>(*record);
      if (current_layer != r.layer) set_current_layer(r.layer);
      if (current_layer != r.layer) throw_error();
      std::unique_ptr<UndoMoveSelect> inverse(lift_layer_selection());
      set_object_bounds(r.x, r.y);
      commit_float();
      pending_move = nullptr;
      return inverse.release();
    }
    case RedoMoveSelect2::record_kind: {
      auto& r = static_cast<RedoMoveSelect2&>(*record);
      return move_layer_content(r.layer, r.x, r.y);
    }
    default:
      throw_error();
  }
}

}  // namespace paint
