// The object through which undoable edits of layer attributes run: each edit
// applies the change, tells the listeners and plug-ins, and pushes the record
// its apply operation returns; undoing such a record calls the same apply
// operation with the saved value.
//
// Consecutive edits of one attribute of the same layer keep one record, the
// one holding the value from before the run: an apply operation returns no
// record when the top of the undo stack already is a record of its class for
// that layer. A merged edit pushes nothing, so it also leaves the redo stack
// as it was.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "base/math/color.h"
#include "base/ptrvector.h"
#include "picture/ports/pic_listener.h"
#include "picture/undo/undo_data.h"

namespace paint {

class Layer;
class Pic;
class Tiles;
struct c_blend_func_data;

class UndoLayerOpacity : public UndoData {
public:
  static constexpr uint8_t record_kind = 17;
  UndoLayerOpacity(Layer* layer, int32_t opacity) : layer(layer), opacity(opacity) {
    kind = record_kind;
  }
  Layer* layer;     // not owned
  int32_t opacity;  // 0 … 255, the value before the edit
};

class UndoLayerBlendMode : public UndoData {
public:
  static constexpr uint8_t record_kind = 18;
  UndoLayerBlendMode(Layer* layer, uint32_t key, c_blend_func_data* func)
      : layer(layer), key(key), func(func) {
    kind = record_kind;
  }
  Layer* layer;               // not owned
  uint32_t key;               // the blend key before the edit
  c_blend_func_data* func;    // its plug-in mode; not owned
};

class UndoLayerVisible : public UndoData {
public:
  static constexpr uint8_t record_kind = 19;
  UndoLayerVisible(Layer* layer, uint8_t visible) : layer(layer), visible(visible) {
    kind = record_kind;
  }
  Layer* layer;     // not owned
  uint8_t visible;  // the value before the edit
};

class UndoLayerGroupPrev : public UndoData {
public:
  static constexpr uint8_t record_kind = 20;
  UndoLayerGroupPrev(Layer* layer, uint8_t group_prev) : layer(layer), group_prev(group_prev) {
    kind = record_kind;
  }
  Layer* layer;        // not owned
  uint8_t group_prev;  // the value before the edit
};

// Never merged: every rename is a step of its own.
class UndoLayerName : public UndoData {
public:
  static constexpr uint8_t record_kind = 21;
  UndoLayerName(std::string name, Layer* layer) : name(std::move(name)), layer(layer) {
    kind = record_kind;
  }
  std::string name;  // the name before the edit
  Layer* layer;      // not owned
};

// The layers one dress-up action switched, in the order it switched them;
// applying inverts each one's visibility. Never merged.
class UndoLayersVisible : public UndoData {
public:
  static constexpr uint8_t record_kind = 41;
  UndoLayersVisible() { kind = record_kind; }
  ptrvector<Layer> layers;  // not owned
};

// The colour a one-bit or eight-bit layer had before its colour was changed.
// Never merged: each change is a step of its own.
class UndoLayerColor : public UndoData {
public:
  static constexpr uint8_t record_kind = 42;
  UndoLayerColor(Layer* layer, Rgb colour) : layer(layer), colour(colour) { kind = record_kind; }
  Layer* layer;  // not owned
  Rgb colour;    // the colour before the change
};

// Whether the undo stack's top record is of class R (by kind) and refers to
// the layer: the merge rule of attribute edits.
template <class R>
bool undo_top_merges(const ptrvector<UndoData>& undo_stack, const Layer* layer) {
  if (undo_stack.empty()) return false;
  const R* top = undo_record_as<R>(undo_stack.back());
  return top && top->layer == layer;
}

class c_layer_edit {
public:
  explicit c_layer_edit(Pic* picture) : picture(picture) {}

  // --- attributes (layer_edit.cpp, tree/layer_visible.cpp) ---
  // Each edit does nothing for a null layer or an unchanged value, else
  // pushes what its apply operation returns. Each apply operation sets the
  // value, brings the composition up to date, tells listeners and plug-ins
  // (with the attribute's change code) and returns the record holding the
  // previous value, or null when the edit merges.

  // The pointer argument is not used.
  void set_opacity(Layer* layer, int value, void* unused = nullptr);
  UndoData* apply_opacity(Layer* layer, int value);
  // Unchanged means both key and function equal the layer's.
  void set_blend_mode(Layer* layer, uint32_t key, c_blend_func_data* func);
  // Entering or leaving "pass" rebuilds the layer tree too.
  UndoData* apply_blend_mode(Layer* layer, uint32_t key, c_blend_func_data* func);
  void set_group_prev(Layer* layer, int value);
  UndoData* apply_group_prev(Layer* layer, int value);
  // Pushes a record also when the text is the current name.
  void set_name(Layer* layer, const std::string& text);
  // Never merged; throws "error" for a null layer.
  UndoData* apply_name(Layer* layer, const std::string& text);
  // No record and no recomposition: the work surface reloads its tiles. As
  // no undo takes it back, the picture counts as changed until saved.
  void set_preserve_transparency(Layer* layer, int value);
  // The colour of a one-bit or eight-bit layer, with undo: the layer and
  // every one of its tiles take it. Records saved before hold tiles of the
  // old colour, so the change must be undone before they are, or the layer
  // would come back in two colours. A floating selection is dropped first;
  // nothing for a null layer or the colour it has.
  void set_color(Layer* layer, Rgb colour);
  UndoData* apply_color(Layer* layer, Rgb colour);

  // With the dress-up assist on (tool parameter 30630), showing a layer of a
  // dress-up group hides the group's other shown items, and the "=item" and
  // "!item" layers of every item switched follow or oppose it; every layer
  // switched is listed in one UndoLayersVisible. Hiding never does this.
  void set_visible(Layer* layer, int value);
  UndoData* apply_visible(Layer* layer, int value);
  // Inverts the visibility of every listed layer; returns the record listing
  // the same layers.
  UndoData* apply_layers_visible(const ptrvector<Layer>& list);

  // --- structure (tree/layer_struct.cpp, edits/layer_merge.cpp) ---
  // Layers that leave the list belong to the record that can bring them back.

  // A folder moves with its run, only to an index outside the run; a lone
  // folder-end layer is never moved (its folder would lose its end). Other
  // layers are clamped to the list. Consecutive moves of one layer keep one
  // record.
  void move_layer(Layer* layer, int index);
  UndoData* apply_move_layer(Layer* layer, int index);
  UndoData* apply_move_folder(Layer* folder, int index);
  // False for null, a folder-end layer, the only layer, a layer not in the
  // list, and a folder spanning the whole list.
  bool can_delete(Layer* layer);
  void delete_layer(Layer* layer);
  // A folder goes with its run. None when the list would be emptied.
  UndoData* apply_delete(Layer* layer);
  // Removes the listed layers; the given layer becomes current.
  UndoData* apply_remove_layers(const ptrvector<Layer>& list, Layer* current);
  // The copy goes directly above the source, named "<name> copy" (or
  // "<name> のコピー"), and becomes current. Returns the copy.
  Layer* duplicate_layer(Layer* layer);
  UndoData* apply_duplicate(Layer* layer);
  // Copies the folder's run above it; with visible only, hidden layers and
  // hidden folders with their contents are left out. Copying the visible
  // part of a hidden folder copies nothing and pushes no record (apply:
  // returns null).
  void duplicate_folder(Layer* folder, int visible_only);
  UndoData* apply_duplicate_folder(Layer* folder, int visible_only);
  // Both layers shown, neither a folder nor a folder end, no vector object,
  // same pixel kind and colour.
  bool can_merge_down(Layer* layer);
  void merge_down(Layer* layer);
  // Merges the layer into the one below with the upper layer's mode, mask
  // and opacity; the lower layer's mask and (unless the upper one is clipped
  // to it) its opacity go into its pixels, and its opacity becomes 255. The
  // record of that opacity change (none when it merges with an opacity record
  // of the lower layer on top) goes to *opacity_record, which merge_down
  // pushes before the merge record; without opacity_record (a redo) it is
  // dropped, since a push in the middle of a redo would clear the redo stack.
  UndoData* apply_merge_down(Layer* upper, UndoData** opacity_record = nullptr);
  // The undo of a merge: the saved tiles, mask, opacity and upper layer come
  // back; returns the RedoMergeDown. The opacity goes back through the
  // opacity record on top when there is one, and never pushes a record.
  UndoData* undo_merge_down(class UndoMergeDown& record);
  // Re-insert what a deletion took (kinds 14 and 37).
  UndoData* restore_layer(class UndoDelLayer& record);
  UndoData* restore_layers(class UndoDelLayer2& record);
  // The undo of an added layer: the remembered layer becomes the current
  // layer's field, then the layer is deleted.
  UndoData* remove_added_layer(Layer* layer, Layer* current);

  Pic* picture;  // not owned
};

// Copies every tile with a block of the source grid into the destination
// grid (on the picture's tile manager) and marks each position of the
// smaller extent changed for the layer.
void copy_layer_tiles(Layer* layer, Tiles* destination, Tiles* source);

// Mirror the layer's pixels left-right (about the canvas width) or
// top-bottom, one strip of tiles at a time, with undo; nothing while an
// operation runs. kv_bad_alloc before any tile changed when the strip
// cannot be had.
void hreverse_layer(Pic* picture, Layer* layer);
void vreverse_layer(Pic* picture, Layer* layer);
UndoData* apply_hflip(Pic* picture, Layer* layer);
UndoData* apply_vflip(Pic* picture, Layer* layer);

}  // namespace paint
