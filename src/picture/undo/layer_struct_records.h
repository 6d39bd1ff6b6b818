// Records of layer structure edits: moves, deletions, duplicates, mirrors and
// merges. A layer taken out of the list belongs to the record that can put it
// back; applying the record gives it up (clears its pointer or list).
#pragma once

#include <cstdint>

#include "base/ptrvector.h"
#include "picture/undo/undo_data.h"
#include "raster/tiles/tile_prop.h"
#include "raster/tiles/tiles.h"

namespace paint {

class Layer;
class LayerMask;

class UndoDuplicateLayer : public UndoData {
public:
  static constexpr uint8_t record_kind = 10;
  UndoDuplicateLayer(Layer* copy, Layer* source, Layer* current)
      : copy(copy), source(source), current(current) {
    kind = record_kind;
  }
  Layer* copy;     // not owned
  Layer* source;   // not owned
  Layer* current;  // not owned
};

class UndoDelLayer : public UndoData {
public:
  static constexpr uint8_t record_kind = 14;
  UndoDelLayer(Layer* current, Layer* layer, int32_t index)
      : current(current), layer(layer), index(index) {
    kind = record_kind;
  }
  ~UndoDelLayer() override;
  Layer* current;  // not owned
  Layer* layer;    // owned while in the record
  int32_t index;
};

// A folder's run: folder layer first, end layer last.
class UndoDelLayer2 : public UndoData {
public:
  static constexpr uint8_t record_kind = 37;
  UndoDelLayer2(Layer* current, int32_t index) : current(current), index(index) {
    kind = record_kind;
  }
  ~UndoDelLayer2() override;
  Layer* current;           // not owned
  ptrvector<Layer> layers;  // owned while in the record
  int32_t index;            // the lowest index (the end layer's)
};

class UndoMoveLayer : public UndoData {
public:
  static constexpr uint8_t record_kind = 27;
  UndoMoveLayer(Layer* layer, int32_t index) : layer(layer), index(index) { kind = record_kind; }
  Layer* layer;  // not owned
  int32_t index;  // before the move
};

class UndoMoveFolder : public UndoData {
public:
  static constexpr uint8_t record_kind = 38;
  UndoMoveFolder(Layer* folder, int32_t index) : folder(folder), index(index) {
    kind = record_kind;
  }
  Layer* folder;   // not owned
  int32_t index;   // where to move the run back to (apply_move_folder)
};

class UndoHReverseLayer : public UndoData {
public:
  static constexpr uint8_t record_kind = 39;
  explicit UndoHReverseLayer(Layer* layer) : layer(layer) { kind = record_kind; }
  Layer* layer;  // not owned
};

class UndoVReverseLayer : public UndoData {
public:
  static constexpr uint8_t record_kind = 40;
  explicit UndoVReverseLayer(Layer* layer) : layer(layer) { kind = record_kind; }
  Layer* layer;  // not owned
};

class UndoMergeDown : public UndoData {
public:
  static constexpr uint8_t record_kind = 15;
  UndoMergeDown(TileMgr* mgr, int columns, int rows, Layer* current, Layer* lower,
                int32_t lower_opacity, Layer* upper, int32_t upper_index);
  // Deletes the saved tiles, the flags, the mask and the upper layer while
  // it holds them.
  ~UndoMergeDown() override;

  Tiles* tiles;      // owned; the lower layer's tiles before the merge
  TileProp* props;   // owned; 1 where a tile was saved
  Layer* current;    // not owned
  Layer* lower;      // not owned
  LayerMask* mask = nullptr;  // the lower layer's mask; owned while in the record
  int32_t lower_opacity;
  Layer* upper;      // owned while in the record
  int32_t upper_index;
};

class RedoMergeDown : public UndoData {
public:
  static constexpr uint8_t record_kind = 16;
  explicit RedoMergeDown(Layer* upper) : upper(upper) { kind = record_kind; }
  Layer* upper;  // not owned
};

}  // namespace paint
