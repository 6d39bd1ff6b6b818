/*
 * Builds, fills and frees the tile grids of paint and selection records, each paired with a flag
 * table of the same dimensions that tells which tiles were saved.
 */
#include "picture/undo/undo_paint_data.h"

#include <memory>

#include "picture/undo/undo_settings.h"
#include "picture/undo/deadline.h"
#include "raster/bitmap/bitmap_shift.h"

namespace paint {

UndoPaintData::UndoPaintData(TileMgr* mgr, int columns, int rows, Layer* layer)
    : layer(layer) {
  kind = record_kind;
  // The grid stays in a unique_ptr until the flag table exists: if that allocation throws, this
  // class's destructor does not run and the grid would leak.
  auto grid = std::make_unique<Tiles>(mgr, columns, rows);
  props = new TileProp(columns, rows);
  tiles = grid.release();
}

UndoPaintData::~UndoPaintData() {
  delete tiles;
  delete props;
  delete mask_tiles;
  delete mask_props;
}

void UndoPaintData::ensure_mask_grid(ScTileMgr* mgr) {
  if (!mask_tiles) mask_tiles = new ScTiles(mgr, tiles->columns, tiles->rows);
  if (!mask_props) mask_props = new TileProp(tiles->columns, tiles->rows);
}

void UndoPaintData::idle_compress(uint32_t deadline) {
  if (!undo_compress_enabled()) return;
  for (int row = 0; row < tiles->rows; row++) {
    // Checked once per row, so a passed deadline packs nothing more, but a row already begun is
    // finished.
    if (clock_passed(deadline)) return;
    for (int col = 0; col < tiles->columns; col++) tiles->tile_at(col, row)->compress();
  }
}

UndoSelectData::UndoSelectData(ScTileMgr* mgr, int columns, int rows, uint8_t has_selection)
    : has_selection(has_selection) {
  kind = record_kind;
  auto grid = std::make_unique<ScTiles>(mgr, columns, rows);
  props = new TileProp(columns, rows);
  tiles = grid.release();
}

UndoSelectData::~UndoSelectData() {
  delete tiles;
  delete props;
}

void UndoSelectData::save_block(const c_bitmap_shift<unsigned char>& selection, int col, int row) {
  // A later call must not replace the block, or undo would restore a state from the middle of the
  // operation.
  if (saved(col, row)) return;
  t_tile<64, 1>* tile = tiles->tile_at(col, row);
  tiles->mgr->alloc_tile(tile);
  selection.block_to_tile(col, row, tile);
  // Set last, so an exception in the steps above leaves the tile unsaved.
  props->set(col, row, 1);
}

}  // namespace paint
