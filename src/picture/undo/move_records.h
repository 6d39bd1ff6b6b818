// Redo records of selection moves: what is needed to lift and drop again.
// (The undo side, UndoMoveSelect and c_undo_move_select2, holds the tiles the
// move replaced: undo_paint_data.h.)
#pragma once

#include <cstdint>

#include "picture/undo/undo_data.h"

namespace paint {

class Layer;

// Lift the selection of the layer, move it by (x, y) and drop it.
class RedoMoveSelect : public UndoData {
public:
  static constexpr uint8_t record_kind = 24;
  RedoMoveSelect(Layer* layer, int x, int y) : layer(layer), x(x), y(y) { kind = record_kind; }
  Layer* layer;  // not owned
  int32_t x, y;
};

// Move the selected content of the layer by (x, y) in one step.
class RedoMoveSelect2 : public UndoData {
public:
  static constexpr uint8_t record_kind = 26;
  RedoMoveSelect2(Layer* layer, int x, int y) : layer(layer), x(x), y(y) { kind = record_kind; }
  Layer* layer;  // not owned
  int32_t x, y;
};

}  // namespace paint
