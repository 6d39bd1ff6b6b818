// Merging a layer into the one below, and the undo of a merge.
#include <algorithm>
#include <cstring>
#include <memory>

#include "picture/layer.h"
#include "picture/layer_edit.h"
#include "picture/layer_image.h"
#include "picture/layer_list.h"
#include "picture/layer_mask.h"
#include "picture/undo/layer_struct_records.h"
#include "picture/pic.h"
#include "picture/ports/pic_listener.h"
#include "picture/undo/tile_exchange.h"
#include "platform/core/errors.h"
#include "raster/blend/blend_func_data.h"
#include "raster/blend/blend_layer_run.h"
#include "raster/blend/blend_run.h"
#include "raster/tiles/masked_tile.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"

namespace paint {

UndoMergeDown::UndoMergeDown(TileMgr* mgr, int columns, int rows, Layer* current, Layer* lower,
                             int32_t lower_opacity, Layer* upper, int32_t upper_index)
    : current(current), lower(lower), lower_opacity(lower_opacity), upper(upper),
      upper_index(upper_index) {
  // The grid has a local owner while TileProp is allocated, because this destructor would not run
  // if that threw.
  kind = record_kind;
  auto grid = std::make_unique<Tiles>(mgr, columns, rows);
  props = new TileProp(columns, rows);
  tiles = grid.release();
}

UndoMergeDown::~UndoMergeDown() {
  delete tiles;
  delete props;
  // The record owns the lower layer's former mask and the removed upper layer for as long as the
  // merge stands. undo_merge_down nulls both pointers when it hands them back, and current and
  // lower are never owned.
  delete mask;
  delete upper;
}

namespace {


// A tile owned by the merge for the length of a call; its block goes back to
// the manager.
struct scratch_tile {
  explicit scratch_tile(TileMgr* mgr) : mgr(mgr) {}
  ~scratch_tile() {
    if (tile.data) mgr->release_tile(&tile);
  }
  TileMgr* mgr;
  t_tile<64, pixel_bytes> tile;
};

// A null tile together with a fill of 255 from mask_fill_of stands for a layer without a mask.
const t_tile<64, 1>* mask_tile_of(Layer* layer, int col, int row) {
  return layer->mask ? layer->mask->tiles->tile_at(col, row) : nullptr;
}

uint8_t mask_fill_of(Layer* layer) { return layer->mask ? layer->mask->fill_value : 255; }

}  // namespace

bool c_layer_edit::can_merge_down(Layer* layer) {
  if (!layer || picture->get_layer_count() <= 1) return false;
  const int i = picture->index_of_layer(layer);
  // Index 0 has no layer beneath it, and a negative index means the layer is not in this picture.
  if (i <= 0) return false;
  Layer* lower = picture->get_layer(i - 1);
  // A folder end takes part in no merge: merged into, it would be drawn by
  // nothing; merged away, its folder would lose its end.
  return layer->visible && lower->visible && layer->image->objects.empty() &&
         lower->image->objects.empty() && !layer->is_folder() && !lower->is_folder() &&
         !layer->is_folder_end() && !lower->is_folder_end() &&
         layer->pixel_kind == lower->pixel_kind &&
         std::memcmp(layer->kind_color, lower->kind_color, 3) == 0;
}

void c_layer_edit::merge_down(Layer* layer) {
  if (!can_merge_down(layer)) return;
  UndoData* opacity = nullptr;
  // The merge record has an owner here so that it is freed if pushing the opacity record throws.
  std::unique_ptr<UndoData> merge(apply_merge_down(layer, &opacity));
  picture->push_undo(opacity);
  picture->push_undo(merge.release());
}

// Does the merge and returns its record unpushed, owned by the caller, or null when there is no
// layer below or a folder end is involved. It tests less than can_merge_down: visibility, objects
// and matching kinds are for the caller to check.
UndoData* c_layer_edit::apply_merge_down(Layer* upper, UndoData** opacity_record) {
  if (!upper || picture->get_layer_count() <= 1) return nullptr;
  const int ui = picture->index_of_layer(upper);
  if (ui <= 0) return nullptr;
  Layer* lower = picture->get_layer(ui - 1);
  if (upper->is_folder_end() || lower->is_folder_end()) return nullptr;
  // A floating selection is dropped and an operation in progress finished
  // first: the merge reads the upper layer's tiles as they will stay.
  picture->finish_pending();
  TileMgr* mgr = picture->tile_mgr;
  // The current layer and the lower opacity are captured here because both may change further
  // down.
  auto record = std::make_unique<UndoMergeDown>(mgr, picture->tile_cols, picture->tile_rows,
                                                picture->current_layer, lower, lower->opacity,
                                                upper, ui);
  // True when the upper layer is clipped and the lower one is the base it is clipped to. If both
  // have group_prev set, as with layers 2 and 1, they are merged as equals; with the lower layer
  // at index 0 its own flag does not count.
  const bool clip = upper->group_prev && (ui - 1 == 0 || !lower->group_prev);
  // These three tiles serve the whole loop: one transparent tile in place of missing blocks, and
  // one work tile per layer for masked_tile.
  scratch_tile empty(mgr), upper_scratch(mgr), lower_scratch(mgr);
  mgr->alloc_tile(&empty.tile);
  fill_tile(&empty.tile, 0, 0, 0, 0);
  // One alpha byte for each of the tile's 64 × 64 = 4096 pixels.
  uint8_t upper_alpha[4096], lower_alpha[4096];
  constexpr int alpha_byte = pixel_format::alpha;
  for (int row = 0; row < picture->tile_rows; row++) {
    for (int col = 0; col < picture->tile_cols; col++) {
      t_tile<64, pixel_bytes>* saved = record->tiles->tile_at(col, row);
      t_tile<64, pixel_bytes>* lt = lower->get_tile(col, row);
      t_tile<64, pixel_bytes>* ut = upper->get_tile(col, row);
      const bool has_l = lt->data != nullptr, has_u = ut->data != nullptr;
      // With clipping, an upper tile over a missing lower block has nothing to be painted on, so
      // the lower layer stays without a block there.
      if ((!has_l && !has_u) || (!has_l && clip)) continue;
      const t_tile<64, pixel_bytes>* upper_src =
          has_u ? masked_tile(ut, mask_tile_of(upper, col, row), mask_fill_of(upper),
                              &upper_scratch.tile, mgr)
                : &empty.tile;
      const t_tile<64, pixel_bytes>* lower_src =
          has_l ? masked_tile(lt, mask_tile_of(lower, col, row), mask_fill_of(lower),
                              &lower_scratch.tile, mgr)
                : &empty.tile;
      // The result gets a block of its own: lt is still being read, and its old block must reach
      // the record unchanged.
      t_tile<64, pixel_bytes> merged;
      mgr->alloc_tile(&merged);
      {
        // The views end with this inner scope, before the blocks they look into change hands.
        t_tile_r<64, pixel_bytes> u(upper_src);
        t_tile_r<64, pixel_bytes> l(lower_src);
        t_tile_w<64, pixel_bytes> m(&merged);
        if (clip) {
          // The lower layer's own pixels keep their alpha; the upper layer is
          // painted over them through its alpha.
          t_tile_r<64, pixel_bytes> own(lt);
          std::memcpy(m.data, own.data, t_tile<64, pixel_bytes>::raw_size);
          // Alpha is read straight from the upper pixels, one byte every pixel_bytes, unless the
          // opacity is below 255. In that case the scaled values go into upper_alpha and the
          // stride becomes 1.
          const uint8_t* alpha = u.data + alpha_byte;
          int stride = pixel_bytes;
          if (upper->effective_opacity != 255) {
            for (int i = 0; i < 4096; i++) upper_alpha[i] = upper->opacity_table[u.data[i * pixel_bytes + alpha_byte]];
            alpha = upper_alpha;
            stride = 1;
          }
          blend_layer_run(m.data, u.data, alpha, stride, 4096, upper->blend_key, upper->blend_func);
        } else if (upper->blend_func && upper->blend_func->merge) {
          // A blend mode with its own merge function takes both alphas as separate arrays, each
          // already put through its layer's opacity table, hence the two strides of 1 in the call.
          for (int i = 0; i < 4096; i++) {
            upper_alpha[i] = upper->opacity_table[u.data[i * pixel_bytes + alpha_byte]];
            lower_alpha[i] = lower->opacity_table[l.data[i * pixel_bytes + alpha_byte]];
          }
          upper->blend_func->merge(m.data, u.data, l.data, upper_alpha, lower_alpha, pixel_bytes, 1, 1,
                                   pixel_format::colours, 4096, upper->blend_func->index);
        } else {
          // Here the opacity tables are passed along instead of being applied beforehand.
          blend_run_by_key(m.data, l.data, u.data, 4096, lower->opacity_table,
                           upper->opacity_table, upper->blend_key);
        }
      }
      // The record takes the lower layer's tile, the lower layer the merged one.
      exchange_tiles(saved, lt);
      // lt now holds the empty tile that came from the record, so this exchange gives it the
      // merged block and leaves merged with nothing. A block that is still there goes back to the
      // manager.
      exchange_tiles(lt, &merged);
      if (merged.data) mgr->release_tile(&merged);
      // Undo exchanges just the tiles marked 1. Where the lower layer had no block, the record
      // keeps an empty tile, and undo takes the merged block away again.
      record->props->set(col, row, 1);
      picture->mark_layer_tile(lower, col, row);
    }
  }
  // The mask moves to the record without being deleted, so that undo can put the same object back.
  record->mask = lower->mask;
  lower->mask = nullptr;
  // The lower layer's opacity is in its pixels now (not when only the upper
  // layer was clipped onto it).
  if (!clip && lower->opacity != 255) {
    // Must follow the tile loop, which reads the lower layer's opacity table. The opacity record
    // is dropped when the caller passes no place for it; that place is written in this branch
    // only, so callers start it at null.
    std::unique_ptr<UndoData> opacity(apply_opacity(lower, 255));
    if (opacity_record) *opacity_record = opacity.release();
  }
  // The current layer moves off the upper one before that leaves the list.
  picture->set_current_layer(lower);
  // Taken out of the list but not deleted: the record owns the layer, so listeners still get a
  // live object in layer_removed.
  picture->layers->layers.remove(upper);
  if (picture->current_layer == upper) picture->current_layer = lower;
  picture->for_each_listener([&](PicListener* l) { l->layer_removed(upper); });
  picture->rebuild_layer_tree();
  picture->end_stroke();
  picture->refresh_layer_tiles(lower);
  return record.release();
}

UndoData* c_layer_edit::undo_merge_down(UndoMergeDown& record) {
  Layer* lower = record.lower;
  Layer* upper = record.upper;
  if (!lower || !upper || picture->index_of_layer(lower) < 0) throw_error();
  // Created before anything is changed, so a failed allocation leaves picture and record as they
  // were.
  auto inverse = std::make_unique<RedoMergeDown>(upper);
  for (int row = 0; row < picture->tile_rows; row++)
    for (int col = 0; col < picture->tile_cols; col++) {
      if (record.props->get(col, row) != 1) continue;
      // The exchange leaves the merged tiles in the record, whose destructor frees them with the
      // grid.
      exchange_tiles(lower->get_tile(col, row), record.tiles->tile_at(col, row));
      picture->mark_layer_tile(lower, col, row);
    }
  // A record without a mask leaves the lower layer's mask alone. Otherwise ownership passes to the
  // layer, and the null keeps the record from deleting it.
  if (record.mask) {
    delete lower->mask;
    lower->mask = record.mask;
    record.mask = nullptr;
  }
  ptrvector<Layer>& list = picture->layers->layers;
  // The index is clamped in case the list is shorter than it was: 5 in a list of 3 becomes 3,
  // which appends the layer.
  list.insert(std::clamp(int(record.upper_index), 0, list.size()), upper);
  // Without this the record's destructor would delete a layer that is back in the list.
  record.upper = nullptr;
  picture->rebuild_layer_tree();
  if (lower->opacity != record.lower_opacity) {
    // The record made by apply_opacity is discarded at once, as restoring the opacity belongs to
    // this undo.
    std::unique_ptr<UndoData> merged_or_dropped(apply_opacity(lower, record.lower_opacity));
  }
  picture->for_each_listener([&](PicListener* l) { l->layer_added(upper); });
  Layer* previous = picture->current_layer;
  // Looked up after the insertion because the layer to restore may be the upper one itself. If it
  // is no longer in the list, the current layer stays as it is.
  if (list.index_of(record.current) >= 0) picture->current_layer = record.current;
  picture->announce_current_layer(previous);
  picture->refresh_layer_tiles(upper);
  picture->end_stroke();
  return inverse.release();
}

}  // namespace paint
