// Layer structure edits with undo: moving, deleting and duplicating layers
// and folders, and putting deleted layers back.
#include <algorithm>
#include <memory>

#include "picture/layer.h"
#include "picture/layer_edit.h"
#include "picture/layer_image.h"
#include "picture/layer_list.h"
#include "picture/undo/layer_struct_records.h"
#include "picture/tree/layer_tree.h"
#include "picture/ports/mode_flags.h"
#include "picture/undo/new_layer_records.h"
#include "picture/pic.h"
#include "picture/ports/pic_listener.h"
#include "platform/core/errors.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"

namespace paint {

UndoDelLayer::~UndoDelLayer() { delete layer; }

UndoDelLayer2::~UndoDelLayer2() {
  for (int i = 0; i < layers.size(); i++) delete layers[i];
  layers.resize(0);
}

namespace {


ptrvector<Layer>& list_of(Pic* picture) { return picture->layers->layers; }

// Index of the end layer of the folder at index i: walking down with a depth
// counter; 0 when the list ends first.
int folder_end_index(Pic* picture, int i) {
  Layer* end = find_folder_end(picture, list_of(picture)[i]);
  return end ? list_of(picture).index_of(end) : 0;
}

// The listeners hear of the removal, then of the layer current now: q, the
// one current before, when it is left, else the one chosen in its place.
void tell_removed_and_current(Pic* picture, Layer* removed, Layer* q) {
  picture->for_each_listener([&](PicListener* l) { l->layer_removed(removed); });
  picture->announce_current_layer(q);
}

// Takes over the attributes a copy keeps; the opacity table follows.
void copy_attributes(Layer* copy, Layer* source) {
  copy->visible = source->visible;
  copy->preserve_transparency = source->preserve_transparency;
  copy->group_prev = source->group_prev;
  copy->blend_key = source->blend_key;
  copy->blend_func = source->blend_func;
  copy->pass_through = source->pass_through;
  copy->opacity = source->opacity;
  copy->update_opacity_table();
}

std::string copy_suffix() { return ui_language_english() ? " copy" : " のコピー"; }

}  // namespace

void copy_layer_tiles(Layer* layer, Tiles* destination, Tiles* source) {
  Pic* picture = layer->picture;
  const int columns = std::min(destination->columns, source->columns);
  const int rows = std::min(destination->rows, source->rows);
  for (int row = 0; row < rows; row++)
    for (int col = 0; col < columns; col++) {
      t_tile<64, pixel_bytes>* from = source->tile_at(col, row);
      if (from->data) {
        t_tile<64, pixel_bytes>* to = destination->tile_at(col, row);
        if (to->data) picture->tile_mgr->release_tile(to);
        to->kind = tile_kind_full;
        picture->tile_mgr->alloc_tile(to);
        copy_tile(to, from);
      }
      picture->mark_layer_tile(layer, col, row);
    }
}

// --- moving ---------------------------------------------------------------------

void c_layer_edit::move_layer(Layer* layer, int index) {
  if (!layer) return;
  const int b = picture->index_of_layer(layer);
  if (b < 0 || index == b) return;
  if (layer->is_folder()) {
    const int e = folder_end_index(picture, b);
    if (index >= e && index <= b) return;  // into its own run
    index = std::clamp(index, 0, picture->get_layer_count() - 1);
    picture->finish_operation();
    picture->push_undo(apply_move_folder(layer, index));
    return;
  }
  // Alone, an end layer would leave its folder without an end.
  if (layer->is_folder_end()) return;
  // A stroke still open ends first, on the layer where it stands.
  picture->finish_operation();
  picture->push_undo(apply_move_layer(layer, index));
}

void Layer::move_before(Layer* other) {
  if (!other || other == this || !picture || other->picture != picture) return;
  const int b = picture->index_of_layer(this), c = picture->index_of_layer(other);
  if (b < 0 || c < 0) return;
  picture->layer_edit.move_layer(this, b < c ? c - 1 : c);
}

void Layer::move_after(Layer* other) {
  if (!other || other == this || !picture || other->picture != picture) return;
  const int b = picture->index_of_layer(this), c = picture->index_of_layer(other);
  if (b < 0 || c < 0) return;
  picture->layer_edit.move_layer(this, b >= c ? c + 1 : c);
}

UndoData* c_layer_edit::apply_move_layer(Layer* layer, int index) {
  ptrvector<Layer>& list = list_of(picture);
  const int b = list.index_of(layer);
  if (!layer || b < 0) throw_error();
  picture->refresh_layer_tiles(layer);
  list.remove(layer);
  list.insert(std::clamp(index, 0, list.size()), layer);
  picture->rebuild_layer_tree();
  picture->refresh_layer_tiles(layer);
  picture->for_each_listener([&](PicListener* l) { l->layer_moved(layer); });
  picture->end_stroke();
  if (undo_top_merges<UndoMoveLayer>(picture->undo_stack, layer)) return nullptr;
  return new UndoMoveLayer(layer, b);
}

UndoData* c_layer_edit::apply_move_folder(Layer* folder, int index) {
  ptrvector<Layer>& list = list_of(picture);
  const int h = list.index_of(folder);
  if (!folder || h < 0 || !folder->is_folder()) throw_error();
  const int e = folder_end_index(picture, h);
  const int n = h - e + 1;
  if ((index >= e && index <= h) || index < 0 || index >= list.size()) throw_error();
  ptrvector<Layer> run;  // end layer first
  for (int k = 0; k < n; k++) {
    Layer* l = list[e];
    picture->refresh_layer_tiles(l);
    list.remove(l);
    run.push_back(l);
  }
  const bool up = h < index;
  const int position = up ? e : h;
  const int at = up ? index - n + 1 : index;
  for (int k = n - 1; k >= 0; k--) list.insert(at, run[k]);
  picture->rebuild_layer_tree();
  for (int k = 0; k < n; k++) picture->refresh_layer_tiles(run[k]);
  picture->for_each_listener([&](PicListener* l) { l->layer_moved(folder); });
  picture->end_stroke();
  return new UndoMoveFolder(folder, position);
}

// --- deleting -------------------------------------------------------------------

bool c_layer_edit::can_delete(Layer* layer) {
  if (!layer || layer->is_folder_end()) return false;
  const int i = picture->index_of_layer(layer);
  const int count = picture->get_layer_count();
  if (i < 0 || count <= 1) return false;
  if (layer->is_folder() && i == count - 1 && folder_end_index(picture, i) == 0) return false;
  return true;
}

void c_layer_edit::delete_layer(Layer* layer) {
  if (!can_delete(layer)) return;
  // A floating selection is dropped into its layer first, while the layer
  // is in the list: dropped by the deletion's change of current layer, it
  // would mark its tiles through a tree node the deletion has freed. A
  // stroke still open ends there too: its record would restore a layer that
  // left the list, and the next layer could not become current while it ran.
  picture->finish_pending();
  picture->push_undo(apply_delete(layer));
}

UndoData* c_layer_edit::apply_delete(Layer* layer) {
  ptrvector<Layer>& list = list_of(picture);
  if (!layer || list.size() <= 1) return nullptr;
  const int i = list.index_of(layer);
  if (i < 0) return nullptr;
  Layer* q = picture->current_layer;
  if (!layer->is_folder()) {
    auto record = std::make_unique<UndoDelLayer>(q, layer, i);
    picture->refresh_layer_tiles(layer);
    list.remove(layer);
    if (picture->current_layer == layer) picture->current_layer = nullptr;
    picture->rebuild_layer_tree();  // the neighbour search reads the shown flags
    picture->set_current_layer(find_shown_layer(picture, std::max(i - 1, 0)));
    picture->for_each_listener([&](PicListener* l) { l->layer_removed(layer); });
    picture->rebuild_layer_tree();
    picture->end_stroke();
    return record.release();
  }
  const int j = folder_end_index(picture, i);
  if (j == 0 && i == list.size() - 1) return nullptr;  // it would empty the list
  auto record = std::make_unique<UndoDelLayer2>(q, j);
  for (int k = i; k >= j; k--) {
    Layer* l = list[k];
    picture->refresh_layer_tiles(l);
    list.remove(l);
    record->layers.push_back(l);
  }
  if (list.index_of(q) < 0) {
    picture->rebuild_layer_tree();  // shown flags of what is left
    int n = std::min(j, list.size() - 1);
    while (n > 0 && !list[n]->shown) n--;
    if (n == 0)
      while (n < list.size() - 1 && list[n]->is_folder_end()) n++;
    picture->current_layer = list[std::clamp(n, 0, list.size() - 1)];
  }
  picture->rebuild_layer_tree();
  tell_removed_and_current(picture, layer, q);
  picture->end_stroke();
  picture->set_current_layer(q);
  return record.release();
}

UndoData* c_layer_edit::apply_remove_layers(const ptrvector<Layer>& layers, Layer* current) {
  ptrvector<Layer>& list = list_of(picture);
  if (layers.size() >= list.size() || layers.empty()) return nullptr;
  Layer* q = picture->current_layer;
  auto record = std::make_unique<UndoDelLayer2>(q, list.index_of(layers.at(layers.size() - 1)));
  for (int k = 0; k < layers.size(); k++) {
    Layer* l = layers.at(k);
    picture->refresh_layer_tiles(l);
    list.remove(l);
    record->layers.push_back(l);
  }
  picture->rebuild_layer_tree();
  // The layer current before stays current while it is left. Else the
  // remembered one becomes current, unless it left with the list too.
  if (list.index_of(q) < 0)
    picture->current_layer = list.index_of(current) >= 0 ? current : find_shown_layer(picture, 0);
  tell_removed_and_current(picture, layers.at(0), q);
  picture->end_stroke();
  return record.release();
}

UndoData* c_layer_edit::restore_layer(UndoDelLayer& record) {
  Layer* layer = record.layer;
  if (!layer) throw_error();
  ptrvector<Layer>& list = list_of(picture);
  auto inverse = std::make_unique<UndoNewLayer>(layer, picture->current_layer);
  list.insert(std::clamp(int(record.index), 0, list.size()), layer);
  record.layer = nullptr;
  picture->rebuild_layer_tree();
  picture->refresh_layer_tiles(layer);
  picture->for_each_listener([&](PicListener* l) { l->layer_added(layer); });
  picture->end_stroke();
  Layer* previous = picture->current_layer;
  picture->current_layer = layer;
  picture->announce_current_layer(previous);
  return inverse.release();
}

UndoData* c_layer_edit::restore_layers(UndoDelLayer2& record) {
  if (record.layers.empty()) throw_error();
  ptrvector<Layer>& list = list_of(picture);
  auto inverse = std::make_unique<UndoNewLayer2>();
  inverse->current = picture->current_layer;
  const int at = std::clamp(int(record.index), 0, list.size());
  for (int k = 0; k < record.layers.size(); k++) {
    list.insert(at, record.layers[k]);
    inverse->layers.push_back(record.layers[k]);
  }
  record.layers.resize(0);
  picture->rebuild_layer_tree();
  for (int k = 0; k < inverse->layers.size(); k++) picture->refresh_layer_tiles(inverse->layers[k]);
  Layer* first = inverse->layers[0];
  picture->for_each_listener([&](PicListener* l) { l->layer_added(first); });
  picture->end_stroke();
  Layer* previous = picture->current_layer;
  if (list.index_of(record.current) >= 0) picture->current_layer = record.current;
  picture->announce_current_layer(previous);
  return inverse.release();
}

UndoData* c_layer_edit::remove_added_layer(Layer* layer, Layer* current) {
  Layer* known = picture->current_layer;  // what the listeners were last told
  if (list_of(picture).index_of(current) >= 0) picture->current_layer = current;
  Layer* remembered = picture->current_layer;
  UndoData* record = apply_delete(layer);
  // The delete announces the layer it makes current only when that differs
  // from the remembered one, of which nobody has heard yet.
  if (picture->current_layer == remembered && remembered != known) picture->announce_current_layer(known);
  return record;
}

// --- duplicating ----------------------------------------------------------------

Layer* c_layer_edit::duplicate_layer(Layer* layer) {
  if (!layer) return nullptr;
  // A floating selection is dropped into its layer first, and a stroke still
  // open ends: the copy takes the moved and the painted pixels, not the hole
  // they were lifted from or the layer as it was before the stroke.
  picture->finish_pending();
  std::unique_ptr<UndoData> record(apply_duplicate(layer));
  Layer* copy = static_cast<UndoDuplicateLayer*>(record.get())->copy;
  picture->push_undo(record.release());
  return copy;
}

UndoData* c_layer_edit::apply_duplicate(Layer* layer) {
  if (!layer) throw_error();
  const int i = picture->index_of_layer(layer);
  if (i < 0) throw_error();
  Layer* copy = picture->new_layer_plain(i + 1);
  copy->name = layer->name + copy_suffix();
  copy_attributes(copy, layer);
  copy_layer_tiles(copy, copy->image->tiles, layer->image->tiles);
  picture->rebuild_layer_tree();
  picture->for_each_listener([&](PicListener* l) { l->layer_added(layer); });
  auto* record = new UndoDuplicateLayer(copy, layer, picture->current_layer);
  picture->set_current_layer(copy);
  return record;
}

void c_layer_edit::duplicate_folder(Layer* folder, int visible_only) {
  // A hidden folder has no visible part: nothing happens and the history is
  // left as it is.
  if (!folder || (visible_only && folder->is_folder() && !folder->visible)) return;
  // A floating selection is dropped into its layer first, and a stroke still
  // open ends.
  picture->finish_pending();
  picture->push_undo(apply_duplicate_folder(folder, visible_only));
}

UndoData* c_layer_edit::apply_duplicate_folder(Layer* folder, int visible_only) {
  if (!folder || !folder->is_folder()) throw_error();
  ptrvector<Layer>& list = list_of(picture);
  const int h = list.index_of(folder);
  if (h < 0) throw_error();
  const int e = folder_end_index(picture, h);
  auto record = std::make_unique<UndoNewLayer2>();
  record->current = picture->current_layer;
  // Each copy goes in at h + 1, below the copies made before it; the copies
  // sit above the source run, so its indexes do not shift.
  for (int k = h; k >= e; k--) {
    Layer* l = list[k];
    if (visible_only && l->is_folder() && !l->visible) {
      k = folder_end_index(picture, k);  // skip the run; the loop steps below it
      continue;
    }
    if (visible_only && !l->is_folder() && !l->is_folder_end() && !l->effective_visible) continue;
    Layer* copy = picture->new_layer_plain(h + 1);
    copy->name = l->name;
    if (record->layers.empty()) copy->name += copy_suffix();
    copy->kind = l->kind;
    copy_attributes(copy, l);
    copy_layer_tiles(copy, copy->image->tiles, l->image->tiles);
    record->layers.push_back(copy);
  }
  if (record->layers.empty()) return nullptr;
  picture->rebuild_layer_tree();
  Layer* added = list[std::min(h + 1, list.size() - 1)];
  picture->for_each_listener([&](PicListener* l) { l->layer_added(added); });
  return record.release();
}

}  // namespace paint
