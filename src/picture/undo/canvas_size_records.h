// Records of canvas size changes. The undo record holds, per layer, what the
// change cut off and the grids for the other size built before they are
// installed; the old selection when something was cut; and every channel's
// previous grid. The redo record holds the margins only.
#pragma once

#include <cstdint>
#include <memory>

#include "base/ptrvector.h"
#include "picture/undo/undo_data.h"
#include "raster/tiles/tiles.h"

namespace paint {

class Layer;
class LayerTilesInfo;
template <class T> class c_bitmap_shift;

class UndoCanvasSize : public UndoData {
public:
  static constexpr uint8_t record_kind = 3;

  class c_layer_data {
  public:
    explicit c_layer_data(Layer* layer) : layer(layer) {}
    virtual ~c_layer_data();
    c_layer_data(const c_layer_data&) = delete;
    c_layer_data& operator=(const c_layer_data&) = delete;

    Layer* layer;  // not owned
    // Grids of the old size with blocks only where the change cut a tile
    // (copies of the layer's tiles before it).
    Tiles* cut_tiles = nullptr;
    ScTiles* cut_mask_tiles = nullptr;
    // The layer's grids and tile table for the other size, until installed.
    Tiles* new_tiles = nullptr;
    ScTiles* new_mask_tiles = nullptr;
    LayerTilesInfo* new_tiles_info = nullptr;
  };

  // Margins in the base's left, top, right, bottom.
  UndoCanvasSize(int l, int t, int r, int b) {
    kind = record_kind;
    left = l, top = t, right = r, bottom = b;
  }
  ~UndoCanvasSize() override;

  ptrvector<c_layer_data> layer_data;                // owned
  c_bitmap_shift<unsigned char>* saved_selection = nullptr;  // owned; set when a margin is negative
  ptrvector<ScTiles> saved_channel_tiles;            // owned
};

class RedoCanvasSize : public UndoData {
public:
  static constexpr uint8_t record_kind = 4;
  RedoCanvasSize(int l, int r, int t, int b) : l(l), r(r), t(t), b(b) { kind = record_kind; }
  int32_t l, r, t, b;  // stored left, right, top, bottom
};

}  // namespace paint
