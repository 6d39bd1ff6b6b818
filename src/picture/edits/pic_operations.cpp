// Operations: how a pixel edit begins, prepares the work surface tile by tile
// while it saves the replaced tiles in its pending record, and ends by pushing
// that record; the rectangle passes; the clear-layer and line-art commands.
#include <algorithm>
#include <cstring>
#include <memory>

#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/layer_list.h"
#include "picture/layer_mask.h"
#include "picture/layer_tiles_info.h"
#include "picture/edits/line_art.h"
#include "picture/ports/mode_flags.h"
#include "picture/edits/operation_guard.h"
#include "picture/ports/cbrush_engine.h"
#include "picture/ports/paint_env.h"
#include "picture/pic.h"
#include "picture/compose/stroke_opacity.h"
#include "picture/undo/tile_exchange.h"
#include "picture/undo/undo_paint_data.h"
#include "platform/core/errors.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/op_kind.h"
#include "raster/surface/paper.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"

namespace paint {

namespace {

// The tile range a rectangle pass visits, by the rule that an empty rectangle
// at the left or top edge still visits column or row 0.
struct tile_range {
  int col0, col1, row0, row1;  // inclusive
};

tile_range pass_range(const Pic& p, int x, int y, int w, int h) {
  int x0 = std::min(x, int(p.width));
  if (x0 < 1) x0 = 0;
  int y0 = std::min(y, int(p.height));
  if (y0 < 1) y0 = 0;
  int x1 = std::min(x + w, int(p.width));
  if (x1 <= 0) x1 = 0;
  int y1 = std::min(y + h, int(p.height));
  if (y1 <= 0) y1 = 0;
  // Division truncates toward zero: (0 - 1) / 64 is 0.
  return {x0 / 64, std::min(p.tile_cols - 1, (x1 - 1) / 64), y0 / 64,
          std::min(p.tile_rows - 1, (y1 - 1) / 64)};
}

}  // namespace

// --- beginning and ending -------------------------------------------------------

void Pic::begin_operation(void* object, uint16_t id) {
  if (pending_record) throw_error();
  if (floating) commit_float();
  operation_count++;
  operation_id = id;
  operation_object = object;
}

void Pic::begin_paint_operation(void* object, uint16_t id) {
  const bool mask_paint = layer_mask_paint_mode();
  if (mask_paint != bool(mask_mode)) {
    mask_mode = mask_paint;
    reset_paper_states(0);
  }
  if (pending_record) throw_error();
  if (floating) commit_float();
  operation_count++;
  // The stroke opacity applies to brush strokes only, and never while the
  // transparent colour erases. Without a brush the stroke is at full strength.
  c_stroke_brush* brush = get_stroke_brush();
  merge_with_opacity = id == 2 && brush && brush->ps_opacity() < 256 && !paint_color_is_transparent();
  if (merge_with_opacity) reset_paper_states(0);
  if (is_paint_op(id)) {
    auto record = std::make_unique<UndoPaintData>(tile_mgr, tile_cols, tile_rows, current_layer);
    pending_paint = record.get();
    pending_record = record.release();
  } else if (is_selection_op(id)) {
    pending_record = new UndoSelectData(mask_tile_mgr, tile_cols, tile_rows, has_selection);
  } else {
    throw_error();
  }
  operation_id = id;
  operation_object = object;
  clear_redo();
}

void Pic::end_operation() {
  if (is_paint_op(operation_id)) {
    if (!pending_record) throw_error();
    invalidate_all();
    operation_id = 0;
    operation_object = nullptr;
    // The record leaves the operation before the push takes it, so that a
    // failing push cannot leave it behind twice.
    UndoData* record = pending_record;
    pending_record = nullptr;
    pending_paint = nullptr;
    push_undo(record);
    if (merge_with_opacity) reset_paper_states(0);
  } else if (is_selection_op(operation_id)) {
    invalidate_all();
    operation_id = 0;
    operation_object = nullptr;
    UndoData* record = pending_record;
    pending_record = nullptr;
    push_undo(record);
  } else {
    throw_error();
  }
}

void Pic::abort_operation() {
  std::unique_ptr<UndoData> record(pending_record);
  pending_record = nullptr;
  pending_paint = nullptr;
  operation_id = 0;
  operation_object = nullptr;
  put_back_saved(record.get());
  // Whatever the surface held belonged to the abandoned operation.
  reset_paper_states(0);
}

void Pic::put_back_saved(UndoData* record) {
  if (auto* paint = dynamic_cast<UndoPaintData*>(record); paint && paint->layer) {
    // The layer may hold nothing (prepared, not merged) or the merged pixels;
    // either way the saved tile takes its place again.
    Layer* layer = paint->layer;
    for (int row = 0; row < tile_rows; row++) {
      for (int col = 0; col < tile_cols; col++) {
        if (paint->mask_saved(col, row) && layer->mask) {
          t_tile<64, 1>* tile = layer->mask->tiles->tile_at(col, row);
          mask_tile_mgr->release_tile(tile);
          exchange_tiles(tile, paint->mask_tiles->tile_at(col, row));
          mark_layer_tile(layer, col, row);
        }
        if (paint->saved(col, row)) {
          t_tile<64, pixel_bytes>* tile = layer->get_tile(col, row);
          tile_mgr->release_tile(tile);
          exchange_tiles(tile, paint->tiles->tile_at(col, row));
          mark_layer_tile(layer, col, row);
        }
      }
    }
  } else if (auto* select = dynamic_cast<UndoSelectData*>(record)) {
    c_bitmap_shift<unsigned char>* mask = paper->mask;
    for (int row = 0; row < tile_rows; row++) {
      for (int col = 0; col < tile_cols; col++) {
        if (!select->saved(col, row)) continue;
        mask->tile_to_block(col, row, select->tiles->tile_at(col, row));
        paper->mask_changed(col * 64, row * 64, 64, 64);
        tiles_info->at(col, row).composite_counter++;
      }
    }
    has_selection = select->has_selection;
  }
}

void Pic::finish_operation() {
  if (operation_id == 0) return;
  if (CBrushEngine* engine = get_cbrush_engine(); engine && engine->end_paint_on(this)) return;
  end_operation();
}

void Pic::finish_pending() {
  if (floating) commit_float();
  finish_operation();
}

// --- work-surface tiles ---------------------------------------------------------

void Pic::load_paper_tile(int col, int row) {
  if (col < 0 || row < 0 || col >= tile_cols || row >= tile_rows) return;
  if (paper->tiles_info->at(col, row).state != 0) return;
  paper->ensure_bitmap();
  paper->load_tile(current_layer ? current_layer->get_tile(col, row) : nullptr, col * 64, row * 64);
}

void Pic::prepare_paper_tile(int col, int row) {
  if (mask_mode) {
    prepare_paper_tile_masked(col, row);
    return;
  }
  if (col < 0 || row < 0 || col >= tile_cols || row >= tile_rows) return;
  paper->ensure_bitmap();
  t_tile<64, pixel_bytes>* layer_tile = current_layer ? current_layer->get_tile(col, row) : nullptr;
  if (paper->tiles_info->at(col, row).state == 0) {
    // With stroke opacity the stroke starts on transparent pixels and is laid
    // over the layer when it ends.
    paper->load_tile(merge_with_opacity ? nullptr : layer_tile, col * 64, row * 64);
    if (col == 0) paper->clear_left_border(row * 64, 64);
    if (row == 0) paper->clear_top_border(col * 64, 64);
  }
  c_paper_tile_info& info = paper->stamp_tile(col, row, operation_count);
  if (info.state == 1) return;
  if (pending_paint && layer_tile && !pending_paint->saved(col, row)) {
    t_tile<64, pixel_bytes>* saved = pending_paint->tiles->tile_at(col, row);
    saved->kind = layer_tile->kind;
    saved->r = layer_tile->r;
    saved->g = layer_tile->g;
    saved->b = layer_tile->b;
    if (saved->data) throw_error();
    exchange_tiles(layer_tile, saved);
    pending_paint->props->set(col, row, 1);
  }
  info.state = 1;
}

void Pic::prepare_paper_tile_masked(int col, int row) {
  if (col < 0 || row < 0 || col >= tile_cols || row >= tile_rows || !current_layer) return;
  if (!current_layer->mask) current_layer->mask = new LayerMask(current_layer);
  LayerMask* mask = current_layer->mask;
  paper->ensure_bitmap();
  t_tile<64, 1>* mask_tile = mask->tiles->tile_at(col, row);
  if (paper->tiles_info->at(col, row).state == 0) {
    paper->load_mask_tile(mask_tile, col * 64, row * 64, mask->fill_value);
    if (col == 0) paper->clear_left_border(row * 64, 64);
    if (row == 0) paper->clear_top_border(col * 64, 64);
  }
  c_paper_tile_info& info = paper->tiles_info->at(col, row);
  if (info.state == 1) return;
  if (pending_paint) {
    pending_paint->ensure_mask_grid(mask_tile_mgr);
    if (!pending_paint->mask_saved(col, row)) {
      t_tile<64, 1>* saved = pending_paint->mask_tiles->tile_at(col, row);
      saved->kind = mask_tile->kind;
      if (saved->data) throw_error();
      exchange_tiles(mask_tile, saved);
      pending_paint->mask_props->set(col, row, 1);
    }
  }
  info.state = 1;
}

void Pic::save_selection_tile(int col, int row) {
  // Called before the block is written, whether or not an operation keeps it.
  paper->mask_changed(col * 64, row * 64, 64, 64);
  if (!is_selection_op(operation_id)) return;
  auto* record = dynamic_cast<UndoSelectData*>(pending_record);
  if (!record || col < 0 || row < 0 || col >= tile_cols || row >= tile_rows) return;
  record->save_block(*paper->mask, col, row);
  tiles_info->at(col, row).composite_counter++;
}

// --- rectangle passes -----------------------------------------------------------

namespace {

// Reloads the sub-current layer's alpha into the work surface where the tile
// holds another layer's or an older state of it.
void refresh_sub_layer_alpha(Pic& p, int col, int row) {
  Layer* sub = p.get_sub_current_layer();
  if (!sub) return;
  c_pic_tile_info& info = p.tiles_info->at(col, row);
  const int32_t counter = sub->tiles_info->at(col, row).change_count;
  if (info.loaded_layer == sub && info.loaded_change_counter == counter) return;
  p.paper->ensure_bitmap();
  p.paper->load_tile_alpha(sub->get_tile(col, row), col * 64, row * 64);
  info.loaded_layer = sub;
  info.loaded_change_counter = counter;
}

}  // namespace

void Pic::paper_selection_pass(int x, int y, int w, int h) {
  const tile_range r = pass_range(*this, x, y, w, h);
  const bool on_mask = layer_mask_paint_mode();
  for (int row = r.row0; row <= r.row1; row++) {
    for (int col = r.col0; col <= r.col1; col++) {
      refresh_sub_layer_alpha(*this, col, row);
      c_paper_tile_info& info = paper->tiles_info->at(col, row);
      // A tile a running stroke painted keeps state 1: it still has to be
      // merged, and marking it loaded would lose the stroke.
      if (info.state == 1) continue;
      load_paper_tile(col, row);
      if (!on_mask) info.state = 2;
    }
  }
}

void Pic::region_update(int x, int y, int w, int h) {
  const tile_range r = pass_range(*this, x, y, w, h);
  for (int row = r.row0; row <= r.row1; row++) {
    for (int col = r.col0; col <= r.col1; col++) {
      refresh_sub_layer_alpha(*this, col, row);
      if (is_paint_op(operation_id))
        prepare_paper_tile(col, row);
      else if (is_selection_op(operation_id))
        save_selection_tile(col, row);
    }
  }
}

void Pic::reset_paper_states(int value) { paper->set_all_tile_states(value); }

void Pic::drop_composite_cache() {
  for (int row = 0; row < tile_rows; row++)
    for (int col = 0; col < tile_cols; col++) tiles_info->at(col, row).composite_counter = 0;
}

// --- commands -------------------------------------------------------------------

void Pic::push_layer_paint_undo(Layer* layer) {
  if (pending_record || !layer) return;
  auto record = std::make_unique<UndoPaintData>(tile_mgr, tile_cols, tile_rows, layer);
  pending_record = record.get();
  try {
    refresh_layer_tiles(layer);
    for (int row = 0; row < tile_rows; row++) {
      for (int col = 0; col < tile_cols; col++) {
        t_tile<64, pixel_bytes>* tile = layer->get_tile(col, row);
        t_tile<64, pixel_bytes>* saved = record->tiles->tile_at(col, row);
        if (saved->data) throw_error();
        exchange_tiles(tile, saved);
        if (saved->data) {
          mark_layer_tile(layer, col, row);
          record->props->set(col, row, 1);
        }
      }
    }
  } catch (...) {
    // Every tile moved so far goes back: the layer stays as it was.
    pending_record = nullptr;
    put_back_saved(record.get());
    throw;
  }
  pending_record = nullptr;
  push_undo(record.release());
  end_stroke();
}

void extract_line(Pic* picture, Layer* layer) {
  if (!picture || !layer) return;
  picture->finish_operation();  // the line art is taken from the stroke's pixels too
  c_operation_guard operation(picture, get_active_pic_view_ptr(), 34);
  UndoPaintData* record = picture->pending_paint;
  // The record restores the layer it was made for; the command may name a
  // layer other than the current one.
  record->layer = layer;
  for (int row = 0; row < picture->tile_rows; row++) {
    for (int col = 0; col < picture->tile_cols; col++) {
      t_tile<64, pixel_bytes>* tile = layer->get_tile(col, row);
      if (!tile->data) continue;
      t_tile<64, pixel_bytes>* line = record->tiles->tile_at(col, row);
      // The result has black pixels of varying alpha, which only the full kind
      // holds.
      line->kind = tile_kind_full;
      line->r = line->g = line->b = 0;
      picture->tile_mgr->alloc_tile(line);
      {
        t_tile_r<64, pixel_bytes> src(tile);
        t_tile_w<64, pixel_bytes> dst(line);
        // The luminance of a grey pixel, (77 + 150 + 29)·grey >> 8, is its grey.
        for (int i = 0; i < 64 * 64; i++) {
          uint8_t s[4];
          pixel_format::to_bgra(s, src.data + i * pixel_bytes);
          const int l = (77 * s[2] + 150 * s[1] + 29 * s[0]) >> 8;
          const uint8_t d[4] = {0, 0, 0, uint8_t(s[3] * (255 - l) / 255)};
          pixel_format::from_bgra(dst.data + i * pixel_bytes, d);
        }
      }
      exchange_tiles(line, tile);
      picture->mark_layer_tile(layer, col, row);
      record->props->set(col, row, 1);
    }
  }
  operation.end();
}

}  // namespace paint
