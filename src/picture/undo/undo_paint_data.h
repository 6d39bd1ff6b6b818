// The records of pixel edits: the tiles a paint operation replaced in one
// layer (and in its mask), and the selection tiles a selection operation
// replaced.
//
// A record saves a tile at most once: its flag table holds 1 where the tile
// was saved. Saved tiles are moved in and out whole (tile_exchange.h), never
// copied, so a record's grid holds the very blocks the layer had.
#pragma once

#include <cstdint>

#include "picture/undo/undo_data.h"
#include "raster/tiles/tile_prop.h"
#include "raster/tiles/tiles.h"

namespace paint {

template <class T>
class c_bitmap_shift;


class Layer;
class c_pen_points;

class UndoPaintData : public UndoData {
public:
  static constexpr uint8_t record_kind = 5;

  // An empty record of columns × rows tiles on the colour manager; the mask
  // grid comes with the first saved mask tile.
  UndoPaintData(TileMgr* mgr, int columns, int rows, Layer* layer);
  ~UndoPaintData() override;

  // Packs the saved colour tiles row by row while "圧縮 Undo" is on, stopping
  // between rows once the clock has passed the deadline.
  void idle_compress(uint32_t deadline) override;

  // Makes the mask grid and its flags if missing.
  void ensure_mask_grid(ScTileMgr* mgr);

  bool saved(int col, int row) const { return props->get(col, row) != 0; }
  // Keeps the selection block at (col, row) as it is now, the first time only.
  void save_block(const c_bitmap_shift<unsigned char>& selection, int col, int row);
  bool mask_saved(int col, int row) const {
    return mask_props && mask_props->get(col, row) != 0;
  }

  Tiles* tiles = nullptr;        // owned
  TileProp* props = nullptr;     // owned; 1 where a tile was saved
  ScTiles* mask_tiles = nullptr;     // owned; null until a mask tile is saved
  TileProp* mask_props = nullptr;    // owned
  c_pen_points* stroke = nullptr;    // the vector stroke this paint drew; not owned
  Layer* layer = nullptr;
};

// The tiles a lifted selection replaced, and where it was dropped.
class UndoMoveSelect : public UndoPaintData {
public:
  static constexpr uint8_t record_kind = 23;
  UndoMoveSelect(TileMgr* mgr, int columns, int rows, Layer* layer)
      : UndoPaintData(mgr, columns, rows, layer) {
    kind = record_kind;
  }
  int32_t x = 0, y = 0;  // the move offset
};

// The same for a move of the whole layer content.
class c_undo_move_select2 : public UndoPaintData {
public:
  static constexpr uint8_t record_kind = 25;
  c_undo_move_select2(TileMgr* mgr, int columns, int rows, Layer* layer)
      : UndoPaintData(mgr, columns, rows, layer) {
    kind = record_kind;
  }
  int32_t x = 0, y = 0;
};

class UndoSelectData : public UndoData {
public:
  static constexpr uint8_t record_kind = 7;

  // An empty record of columns × rows one-channel tiles; has_selection is the
  // picture's selection-present byte before the change.
  UndoSelectData(ScTileMgr* mgr, int columns, int rows, uint8_t has_selection);
  ~UndoSelectData() override;

  bool saved(int col, int row) const { return props->get(col, row) != 0; }
  // Keeps the selection block at (col, row) as it is now, the first time only.
  void save_block(const c_bitmap_shift<unsigned char>& selection, int col, int row);

  ScTiles* tiles = nullptr;     // owned
  TileProp* props = nullptr;    // owned
  uint8_t has_selection = 0;
};

}  // namespace paint
