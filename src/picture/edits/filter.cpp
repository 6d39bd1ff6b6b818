/*
 * Filters a layer's tiles in place while an untouched copy, taken at construction, stays the
 * source of every recomputation, so repeated previews never build on filtered pixels. Two flags
 * per tile steer the work: previewed tells preview_step and commit what is still to do, changed
 * tells revert what was written. The constructor must run before any tile is filtered. commit
 * moves the copy's tiles into the undo record and so empties the saved grid, which is why revert
 * can't follow it.
 */
#include "picture/edits/filter.h"

#include <memory>

#include "picture/layer.h"
#include "picture/pic.h"
#include "picture/undo/tile_exchange.h"
#include "picture/undo/undo_paint_data.h"
#include "platform/core/clock.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/surface/paper.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_view.h"
#include "raster/tiles/tiles.h"

namespace paint {

namespace {

// Time the idle step keeps for its other work after a preview slice.
constexpr int idle_reserve_ms = 10;

}  // namespace

// Both grids stay in local owners until the copying is done: if clone_tile throws, ~Filter does
// not run, and raw members would leak.
Filter::Filter(Layer* layer) : picture(layer->picture), layer(layer) {
  const int cols = picture->tile_cols, rows = picture->tile_rows;
  auto info = std::make_unique<c_filter_tiles_info>(cols, rows);
  auto copy = std::make_unique<Tiles>(get_tile_mgr(), cols, rows);
  for (int row = 0; row < rows; row++) {
    for (int col = 0; col < cols; col++) {
      const t_tile<64, pixel_bytes>* from = layer->get_tile(col, row);
      if (!t_tile<64, pixel_bytes>::has_data(from)) continue;
      clone_tile(copy->mgr, copy->tile_at(col, row), from);
    }
  }
  tiles_info = info.release();
  saved = copy.release();
}

Filter::~Filter() {
  delete saved;
  delete tiles_info;
}

c_selection_block Filter::selection_block(int col, int row, bool& skip) {
  skip = false;
  // Null rows with skip false mean no selection at all, so the tile is filtered whole; a selection
  // with no pixels in this block sets skip instead.
  if (!picture->has_selection) return {};
  c_paper* paper = picture->paper;
  if (!paper || !paper->mask || !paper->mask_block_has_pixels(col, row)) {
    skip = true;
    return {};
  }
  c_bitmap_shift<unsigned char>* mask = paper->mask;
  // Tile (2, 1) starts at mask row 64, byte 128; further rows follow at row_bytes.
  return {mask->row(row * 64) + col * 64, mask->row_bytes};
}

void Filter::apply_tile(t_tile<64, pixel_bytes>* dst, const t_tile<64, pixel_bytes>* src, int col, int row) {
  if (!t_tile<64, pixel_bytes>::has_data(dst) || !t_tile<64, pixel_bytes>::has_data(src)) return;
  bool skip;
  const c_selection_block sel = selection_block(col, row, skip);
  if (skip) return;
  t_tile_r<64, pixel_bytes> in(src);
  t_tile_w<64, pixel_bytes> out(dst);
  tone_curve_block(out.data, in.data, tone, sel);
}

void c_filter_hsv::apply_tile(t_tile<64, pixel_bytes>* dst, const t_tile<64, pixel_bytes>* src, int col, int row) {
  if (!t_tile<64, pixel_bytes>::has_data(dst) || !t_tile<64, pixel_bytes>::has_data(src)) return;
  bool skip;
  const c_selection_block sel = selection_block(col, row, skip);
  if (skip) return;
  t_tile_r<64, pixel_bytes> in(src);
  t_tile_w<64, pixel_bytes> out(dst);
  hsv_block(out.data, in.data, hsv, sel);
}

void Filter::invalidate() {
  // Only previewed is cleared. changed must survive, because the layer tile still holds pixels
  // made with earlier tables and revert has to find it.
  for (int i = 0; i < tiles_info->count; i++) tiles_info->records[i].previewed = 0;
}

void Filter::preview_tile(int col, int row) {
  apply_tile(layer->get_tile(col, row), saved->tile_at(col, row), col, row);
  picture->mark_layer_tile(layer, col, row);
  c_filter_tile_info& info = tiles_info->at(col, row);
  info.previewed = 1;
  info.changed = 1;
}

void Filter::preview_step(int& budget, bool& finished) {
  // The unsigned difference below stays right when the millisecond counter wraps.
  const uint32_t start = timeGetTime();
  for (int row = 0; row < saved->rows; row++) {
    for (int col = 0; col < saved->columns; col++) {
      if (tiles_info->at(col, row).previewed) continue;
      preview_tile(col, row);
      // Checked after every tile: a slice overruns by one tile's work at most.
      if (int(timeGetTime() - start) > budget - idle_reserve_ms) {
        budget = 0;
        finished = false;
        picture->end_stroke();
        return;
      }
    }
  }
  // finished is left as the caller set it when no tile stops the slice, so it has to be true on
  // entry. With a budget of 5 the limit is −5, and the slice still filters one tile before it
  // stops.
  picture->end_stroke();
}

void Filter::commit() {
  auto record = std::make_unique<UndoPaintData>(get_tile_mgr(), picture->tile_cols,
                                                picture->tile_rows, layer);
  for (int row = 0; row < saved->rows; row++) {
    for (int col = 0; col < saved->columns; col++) {
      // Has to come before the exchange below, since the filter reads its source from the saved
      // tile.
      if (!tiles_info->at(col, row).previewed) preview_tile(col, row);
      t_tile<64, pixel_bytes>* kept = saved->tile_at(col, row);
      // A tile that had no block when the filter was made has nothing to restore and gets no mark
      // in the record.
      if (!kept->data) continue;
      // The record takes the unfiltered tile whole; the saved grid is left empty there.
      exchange_tiles(record->tiles->tile_at(col, row), kept);
      picture->mark_layer_tile(layer, col, row);
      record->props->set(col, row, 1);
    }
  }
  picture->push_undo(record.release());
  picture->end_stroke();
}

void Filter::revert() {
  for (int row = 0; row < saved->rows; row++) {
    for (int col = 0; col < saved->columns; col++) {
      if (!tiles_info->at(col, row).changed) continue;
      const t_tile<64, pixel_bytes>* kept = saved->tile_at(col, row);
      t_tile<64, pixel_bytes>* tile = layer->get_tile(col, row);
      if (!t_tile<64, pixel_bytes>::has_data(kept) || !t_tile<64, pixel_bytes>::has_data(tile)) continue;
      copy_tile(tile, kept);
      picture->mark_layer_tile(layer, col, row);
    }
  }
  picture->end_stroke();
}

}  // namespace paint
