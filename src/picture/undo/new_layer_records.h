// Records of layers added through the picture: undoing one deletes what was
// added (the layer delete edits do that) and puts the remembered layer back
// as the current layer's field.
#pragma once

#include "base/ptrvector.h"
#include "picture/undo/undo_data.h"

namespace paint {

class Layer;

class UndoNewLayer : public UndoData {
public:
  static constexpr uint8_t record_kind = 9;
  UndoNewLayer(Layer* layer, Layer* previous_current) : layer(layer), current(previous_current) {
    kind = record_kind;
  }
  Layer* layer;    // the new layer; not owned (it is in the picture)
  Layer* current;  // the current layer before it
};

// Several layers added at once (a folder and its end layer).
class UndoNewLayer2 : public UndoData {
public:
  static constexpr uint8_t record_kind = 36;
  UndoNewLayer2() { kind = record_kind; }
  ptrvector<Layer> layers;  // not owned
  Layer* current = nullptr;
};

}  // namespace paint
