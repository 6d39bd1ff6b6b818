// The picture's undo and redo stacks, the applier that dispatches on a
// record's kind, and the listener list.
#include <algorithm>
#include <cstring>
#include <memory>

#include "picture/undo/channel_records.h"
#include "picture/undo/alpha_save_record.h"
#include "picture/undo/canvas_size_records.h"
#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/layer_list.h"
#include "picture/layer_mask.h"
#include "picture/undo/layer_struct_records.h"
#include "picture/undo/new_layer_records.h"
#include "picture/undo/move_records.h"
#include "picture/pic.h"
#include "picture/ports/pic_listener.h"
#include "picture/undo/temp_files.h"
#include "picture/undo/tile_exchange.h"
#include "picture/undo/undo_paint_data.h"
#include "picture/undo/undo_settings.h"
#include "picture/undo/vec_records.h"
#include "platform/core/errors.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/surface/paper.h"
#include "raster/tiles/tile_view.h"

namespace paint {

// --- the stacks ---------------------------------------------------------------

void Pic::drop_record(UndoData* record) {
  if (pending_move && record == static_cast<UndoData*>(pending_move)) pending_move = nullptr;
  delete record;
}

namespace {

// Moving a layer or a folder in the list and clipping it to the layer below
// change where its pixels are shown, not the pixels: a selection floating
// over it stays and moves with it.
bool keeps_floating_selection(const UndoData* record) {
  switch (record->kind) {
    case UndoMoveLayer::record_kind:
    case UndoMoveFolder::record_kind:
    case UndoLayerGroupPrev::record_kind: return true;
    default: return false;
  }
}

}  // namespace

void Pic::push_undo(UndoData* record, int) {
  if (!record) return;
  std::unique_ptr<UndoData> owned(record);
  const int limit = std::max(get_undo_limit(), 0);
  // A floating selection is dropped before most records go on the stack,
  // and always before the trimming below would take the lift's record: its
  // drop fills that record, which must still be there.
  if (floating && record != static_cast<UndoData*>(pending_move)) {
    const int lift = pending_move ? undo_stack.index_of(pending_move) : -1;
    const bool lift_trimmed = lift >= 0 && !undo_suspended && lift < undo_stack.size() - limit;
    if (!keeps_floating_selection(record) || lift_trimmed) commit_float();
  }
  // While undo is suspended the record is one a vector-stroke replay takes
  // back at once: it must cost the history nothing and announce nothing.
  if (!undo_suspended) {
    for_each_listener([](PicListener* listener) { listener->undo_pushed(); });
    while (undo_stack.size() > limit) {
      UndoData* oldest = undo_stack[0];
      undo_stack.remove(oldest);
      drop_record(oldest);
    }
  }
  attach_record_paging(record);
  undo_stack.push_back(owned.release());
  if (record->kind != c_undo_saved::record_kind) clear_redo();
}

namespace {

void drop_saved_markers(ptrvector<UndoData>& stack) {
  int kept = 0;
  for (int i = 0; i < stack.size(); i++) {
    if (stack[i]->kind == c_undo_saved::record_kind)
      delete stack[i];
    else
      stack[kept++] = stack[i];
  }
  stack.resize(kept);
}

}  // namespace

void Pic::push_saved_marker() {
  // What was written includes a floating selection: it is dropped first, so
  // no record its drop pushes comes to lie above the marker.
  if (floating) commit_float();
  // The file now holds this state only: an earlier save's marker no longer
  // marks what it holds, and the state below every record counts as
  // unchanged only when that is the state saved.
  drop_saved_markers(undo_stack);
  drop_saved_markers(redo_stack);
  unrecorded_change = false;
  if (!undo_stack.empty())
    if (auto* sentinel = undo_record_as<c_undo_none>(undo_stack[0]))
      sentinel->unchanged = undo_stack.back() == sentinel;
  push_undo(new c_undo_saved);
}

// Takes the top record off the stack, applies it and puts its inverse on the
// other stack; the applied record is deleted, also when applying throws.
int Pic::apply_top(ptrvector<UndoData>& from, ptrvector<UndoData>& to) {
  UndoData* top = from.back();
  from.pop_back();
  const int kind = top->kind;
  std::unique_ptr<UndoData> inverse;
  try {
    inverse.reset(apply_undo_record(top));
  } catch (...) {
    drop_record(top);
    throw;
  }
  drop_record(top);
  if (inverse) {
    attach_record_paging(inverse.get());
    to.push_back(inverse.get());
    inverse.release();
  }
  return kind;
}

int Pic::undo() {
  for (;;) {
    if (operation_id != 0) return 0;
    // A floating selection is dropped into its layer first (which may push a
    // record of its own).
    if (floating) commit_float();
    if (undo_stack.empty()) return 0;
    UndoData* top = undo_stack.back();
    if (top->kind == c_undo_saved::record_kind) {
      undo_stack.pop_back();
      redo_stack.push_back(top);
      continue;
    }
    if (top->kind == c_undo_none::record_kind || !record_paging_ready(top)) return 0;
    return apply_top(undo_stack, redo_stack);
  }
}

int Pic::redo() {
  for (;;) {
    if (operation_id != 0) return 0;
    if (floating) throw_error("logical_error");
    if (redo_stack.empty()) return 0;
    UndoData* top = redo_stack.back();
    if (top->kind == c_undo_saved::record_kind) {
      redo_stack.pop_back();
      undo_stack.push_back(top);
      continue;
    }
    if (top->kind == c_undo_none::record_kind || !record_paging_ready(top)) return 0;
    const int kind = apply_top(redo_stack, undo_stack);
    // The marker that lay on the redone record comes back with it.
    if (!redo_stack.empty() && redo_stack.back()->kind == c_undo_saved::record_kind) {
      undo_stack.push_back(redo_stack.back());
      redo_stack.pop_back();
    }
    return kind;
  }
}

bool Pic::can_undo() {
  return operation_id == 0 && !undo_stack.empty() &&
         undo_stack.back()->kind != c_undo_none::record_kind;
}

bool Pic::can_redo() {
  // A folder's lift pushes no record, so its redo stack may still hold
  // records while its selection floats.
  return operation_id == 0 && !floating && !redo_stack.empty() &&
         redo_stack.back()->kind != c_undo_none::record_kind;
}

bool Pic::is_unchanged() {
  if (unrecorded_change || undo_stack.empty()) return false;
  UndoData* top = undo_stack.back();
  if (top->kind == c_undo_saved::record_kind) return true;
  const c_undo_none* sentinel = undo_record_as<c_undo_none>(top);
  return sentinel && sentinel->unchanged;
}

void Pic::clear_redo() {
  if (undo_suspended) return;
  while (!redo_stack.empty()) {
    UndoData* record = redo_stack.back();
    redo_stack.pop_back();
    drop_record(record);
  }
}

void Pic::clear_undo_history() {
  if (undo_suspended) return;
  // A floating selection is dropped first: its drop fills the lift's record,
  // which is about to go, and without it the selection could never be
  // dropped (nor the picture saved).
  if (floating) commit_float();
  clear_redo();
  // Forgetting the history changes nothing in the picture: what was unsaved
  // stays unsaved.
  const bool unchanged = is_unchanged();
  while (!undo_stack.empty()) {
    UndoData* record = undo_stack.back();
    undo_stack.pop_back();
    drop_record(record);
  }
  undo_stack.push_back(new c_undo_none(unchanged));
}

bool pic_is_saved(Pic* picture) { return picture && picture->is_unchanged(); }

bool is_picture_unchanged(CPicture* picture) {
  return pic_is_saved(dynamic_cast<Pic*>(picture));
}

void pic_compress_idle(Pic* picture, uint32_t deadline) {
  if (!picture) return;
  // The layers pack their own tiles first, in list order.
  if (picture->layers) {
    ptrvector<Layer>& list = picture->layers->layers;
    for (int i = 0; i < list.size(); i++) list[i]->compress_tiles(deadline);
  }
  for (int i = 0; i < picture->undo_stack.size(); i++)
    picture->undo_stack[i]->idle_compress(deadline);
}

// --- applying records -----------------------------------------------------------

UndoData* Pic::apply_undo_record(UndoData* record) {
  if (!record) throw_error();
  switch (record->kind) {
    case UndoSet::record_kind:
      return apply_undo_set(static_cast<UndoSet&>(*record));
    case UndoPaintData::record_kind:
      // The paint of a vector stroke is undone by taking the stroke off.
      if (static_cast<UndoPaintData&>(*record).stroke) return apply_vec_record(record);
      return apply_paint_record(static_cast<UndoPaintData&>(*record));
    case c_undo_vec_brush::record_kind:
    case c_redo_vec_brush::record_kind:
    case c_undo_vec_brush_transform::record_kind:
    case c_undo_vec_transform3::record_kind:
      return apply_vec_record(record);
    case UndoSelectData::record_kind:
      return apply_select_record(static_cast<UndoSelectData&>(*record));
    case UndoMoveSelect::record_kind:
    case RedoMoveSelect::record_kind:
    case c_undo_move_select2::record_kind:
    case RedoMoveSelect2::record_kind:
      return apply_move_record(record);
    case UndoAlphaSaveSelect::record_kind:
      return apply_alpha_save_record(record);
    case UndoCanvasSize::record_kind:
      return undo_canvas_size(static_cast<UndoCanvasSize*>(record));
    case RedoCanvasSize::record_kind: {
      auto& r = static_cast<RedoCanvasSize&>(*record);
      return resize_canvas(r.l, r.t, r.r, r.b);
    }
    case UndoLayerOpacity::record_kind: {
      auto& r = static_cast<UndoLayerOpacity&>(*record);
      return layer_edit.apply_opacity(r.layer, r.opacity);
    }
    case UndoLayerBlendMode::record_kind: {
      auto& r = static_cast<UndoLayerBlendMode&>(*record);
      return layer_edit.apply_blend_mode(r.layer, r.key, r.func);
    }
    case UndoLayerVisible::record_kind: {
      auto& r = static_cast<UndoLayerVisible&>(*record);
      return layer_edit.apply_visible(r.layer, r.visible);
    }
    case UndoLayerGroupPrev::record_kind: {
      auto& r = static_cast<UndoLayerGroupPrev&>(*record);
      return layer_edit.apply_group_prev(r.layer, r.group_prev);
    }
    case UndoLayerName::record_kind: {
      auto& r = static_cast<UndoLayerName&>(*record);
      return layer_edit.apply_name(r.layer, r.name);
    }
    case UndoLayerColor::record_kind: {
      auto& r = static_cast<UndoLayerColor&>(*record);
      return layer_edit.apply_color(r.layer, r.colour);
    }
    case UndoNewLayer::record_kind: {
      auto& r = static_cast<UndoNewLayer&>(*record);
      return layer_edit.remove_added_layer(r.layer, r.current);
    }
    case UndoDuplicateLayer::record_kind: {
      auto& r = static_cast<UndoDuplicateLayer&>(*record);
      return layer_edit.remove_added_layer(r.copy, r.source);
    }
    case UndoDelLayer::record_kind:
      return layer_edit.restore_layer(static_cast<UndoDelLayer&>(*record));
    case UndoDelLayer2::record_kind:
      return layer_edit.restore_layers(static_cast<UndoDelLayer2&>(*record));
    case UndoNewLayer2::record_kind: {
      auto& r = static_cast<UndoNewLayer2&>(*record);
      return layer_edit.apply_remove_layers(r.layers, r.current);
    }
    case UndoMergeDown::record_kind:
      return layer_edit.undo_merge_down(static_cast<UndoMergeDown&>(*record));
    case RedoMergeDown::record_kind:
      return layer_edit.apply_merge_down(static_cast<RedoMergeDown&>(*record).upper);
    case UndoMoveLayer::record_kind: {
      auto& r = static_cast<UndoMoveLayer&>(*record);
      return layer_edit.apply_move_layer(r.layer, r.index);
    }
    case UndoMoveFolder::record_kind: {
      auto& r = static_cast<UndoMoveFolder&>(*record);
      return layer_edit.apply_move_folder(r.folder, r.index);
    }
    case UndoHReverseLayer::record_kind:
      return apply_hflip(this, static_cast<UndoHReverseLayer&>(*record).layer);
    case UndoVReverseLayer::record_kind:
      return apply_vflip(this, static_cast<UndoVReverseLayer&>(*record).layer);
    case UndoLayersVisible::record_kind:
      return layer_edit.apply_layers_visible(static_cast<UndoLayersVisible&>(*record).layers);
    case UndoSelectReverse::record_kind:
      invert_selection_mask();
      return new UndoSelectReverse;
    case UndoChannelName::record_kind: {
      auto& r = static_cast<UndoChannelName&>(*record);
      return set_channel_name(r.channel, r.name);
    }
    case UndoNewAlpha::record_kind:
      return remove_channel(static_cast<UndoNewAlpha&>(*record).channel);
    case UndoDelAlpha::record_kind: {
      auto& r = static_cast<UndoDelAlpha&>(*record);
      UndoData* inverse = insert_channel(r.channel, r.index);
      r.channel = nullptr;  // the picture holds it again
      return inverse;
    }
    default:
      // The sentinel, the saved marker, the five numbers without a class, and
      // kinds whose edits are not part of the program yet.
      throw_error();
  }
}

UndoData* Pic::apply_undo_set(UndoSet& set) {
  auto inverse = std::make_unique<UndoSet>();
  for (int i = set.records.size() - 1; i >= 0; i--) {
    std::unique_ptr<UndoData> member_inverse(apply_undo_record(set.records[i]));
    if (member_inverse) {
      inverse->records.push_back(member_inverse.get());
      member_inverse.release();
    }
  }
  return inverse.release();
}

void Pic::mark_restored_tile(Layer* layer, int col, int row) {
  paper->tiles_info->at(col, row).state = 0;
  c_pic_tile_info& info = tiles_info->at(col, row);
  info.content_counter++;
  info.dirty = 1;
  layer->mark_tile_changed(col, row, 1);
}

// Every saved tile goes back into the layer and the layer's tile takes its
// place in the inverse, so undo and redo move blocks and copy no pixels.
UndoData* Pic::apply_paint_record(UndoPaintData& record) {
  Layer* layer = record.layer;
  if (!layer || record.stroke) throw_error();
  Tiles* layer_tiles = layer->image->tiles;
  if (record.tiles->columns != tile_cols || record.tiles->rows != tile_rows ||
      layer_tiles->columns != tile_cols || layer_tiles->rows != tile_rows)
    throw_error();

  auto inverse = std::make_unique<UndoPaintData>(tile_mgr, tile_cols, tile_rows, layer);
  const bool masks = record.mask_tiles != nullptr;
  if (masks) {
    record.ensure_mask_grid(mask_tile_mgr);
    inverse->ensure_mask_grid(mask_tile_mgr);
    if (!layer->mask) layer->mask = new LayerMask(layer);
  }
  for (int row = 0; row < tile_rows; row++) {
    for (int col = 0; col < tile_cols; col++) {
      if (masks && record.mask_saved(col, row)) {
        t_tile<64, 1>* current = layer->mask->tiles->tile_at(col, row);
        t_tile<64, 1>* slot = inverse->mask_tiles->tile_at(col, row);
        if (slot->data) throw_error();
        exchange_tiles(current, slot);
        inverse->mask_props->set(col, row, 1);
        exchange_tiles(current, record.mask_tiles->tile_at(col, row));
        mark_restored_tile(layer, col, row);
      }
      if (record.saved(col, row)) {
        t_tile<64, pixel_bytes>* current = layer_tiles->tile_at(col, row);
        t_tile<64, pixel_bytes>* slot = inverse->tiles->tile_at(col, row);
        if (slot->data) throw_error();
        exchange_tiles(current, slot);
        inverse->props->set(col, row, 1);
        exchange_tiles(current, record.tiles->tile_at(col, row));
        mark_restored_tile(layer, col, row);
      }
    }
  }
  end_stroke();
  return inverse.release();
}

// The selection tiles are copied both ways (the selection mask is one plane,
// not a tile grid): the inverse saves what the mask holds now, then the
// record's tiles go back into the mask.
UndoData* Pic::apply_select_record(UndoSelectData& record) {
  c_bitmap_shift<unsigned char>* mask = paper->mask;
  if (!mask || record.tiles->columns != tile_cols || record.tiles->rows != tile_rows)
    throw_error();
  auto inverse = std::make_unique<UndoSelectData>(mask_tile_mgr, tile_cols, tile_rows, has_selection);
  for (int row = 0; row < tile_rows; row++) {
    for (int col = 0; col < tile_cols; col++) {
      if (!record.saved(col, row)) continue;
      t_tile<64, 1>* now = inverse->tiles->tile_at(col, row);
      mask_tile_mgr->alloc_tile(now);
      inverse->props->set(col, row, 1);
      mask->block_to_tile(col, row, now);
      mask->tile_to_block(col, row, record.tiles->tile_at(col, row));
      paper->mask_changed(col * 64, row * 64, 64, 64);
      tiles_info->at(col, row).composite_counter++;
    }
  }
  has_selection = record.has_selection;
  end_stroke();
  return inverse.release();
}

// --- listeners ----------------------------------------------------------------

void Pic::add_listener(PicListener* listener) {
  if (listeners.index_of(listener) < 0) listeners.push_back(listener);
}

void Pic::remove_listener(PicListener* listener) { listeners.remove(listener); }

}  // namespace paint
