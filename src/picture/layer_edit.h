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

#include "base/ptrvector.h"
#include "picture/undo_data.h"

namespace paint {

class Layer;
class Pic;

// Change codes told to listeners (PicListener::layer_changed) and plug-ins.
enum : int {
  layer_change_visible = 1,
  layer_change_opacity = 2,
  layer_change_blend_mode = 4,
  layer_change_clipping = 8,
  layer_change_name = 16,
  layer_change_preserve_transparency = 32,
};

class UndoLayerOpacity : public UndoData {
public:
  static constexpr uint8_t record_kind = 17;
  UndoLayerOpacity(Layer* layer, int32_t opacity) : layer(layer), opacity(opacity) {
    kind = record_kind;
  }
  Layer* layer;     // not owned
  int32_t opacity;  // 0 … 255, the value before the edit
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

  // Nothing for a null layer or an unchanged value; else pushes what
  // apply_opacity returns. The pointer argument is not used.
  void set_opacity(Layer* layer, int value, void* unused = nullptr);
  // Sets the opacity, tells listeners and plug-ins (code 2) and returns the
  // record holding the previous value, or null when the edit merges.
  UndoData* apply_opacity(Layer* layer, int value);

  Pic* picture;  // not owned
};

}  // namespace paint
