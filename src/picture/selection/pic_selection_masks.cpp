// The selection as a whole: replaced by a bitmap block by block with undo,
// grown and shrunk, and exchanged with alpha channels and layer masks.
#include <algorithm>
#include <cstring>
#include <memory>

#include "picture/undo/alpha_save_record.h"
#include "picture/layer.h"
#include "picture/layer_mask.h"
#include "picture/selection/layer_transfer.h"
#include "picture/edits/operation_guard.h"
#include "picture/ports/paint_env.h"
#include "picture/pic.h"
#include "picture/selection/selection_masks.h"
#include "picture/undo/tile_exchange.h"
#include "picture/undo/undo_paint_data.h"
#include "platform/core/errors.h"
#include "raster/tiles/alpha_channel.h"
#include "raster/bitmap/bitmap.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/surface/paper.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"

namespace paint {

namespace {

// A scratch bitmap of the selection window's size.
std::unique_ptr<c_bitmap<unsigned char>> window_bitmap(Pic& p) {
  // The size comes from the selection mask, not the canvas, because set_selection throws on a
  // bitmap of other dimensions.
  c_bitmap_shift<unsigned char>* mask = p.paper->mask;
  return std::make_unique<c_bitmap<unsigned char>>(mask->width, mask->height);
}

std::unique_ptr<c_bitmap<unsigned char>> selection_bitmap(Pic& p) {
  // A separate copy, so callers can combine it with other masks while the live selection stays
  // untouched until set_selection has saved its blocks.
  auto b = window_bitmap(p);
  p.paper->mask->copy_to(*b);
  return b;
}

std::unique_ptr<c_bitmap<unsigned char>> grid_bitmap(Pic& p, const ScTiles* grid, unsigned char fill) {
  auto b = window_bitmap(p);
  // mask_grid_to_bitmap writes only inside the picture's tiles; this gives any part of the window
  // beyond them a defined value.
  b->fill_rect(0, 0, b->width, b->height, fill);
  mask_grid_to_bitmap(&p, grid, b.get(), fill);
  return b;
}

// Grey-scale grow (grow = true) or shrink of the selection S over the canvas
// into O: each pixel's value v spreads over the span its own row and column
// allow (the pixels strictly lower, resp. higher, than v, at most r away), cut
// to the disc, where O is lower (higher) than v.
void morph(const c_bitmap_shift<unsigned char>& s, c_bitmap<unsigned char>& o, const c_bitmap<unsigned char>& disc,
           int r, int width, int height, bool grow) {
  // The comparison is strict, so a neighbour of equal value ends the span as well.
  auto passes = [grow](int neighbour, int v) { return grow ? neighbour < v : neighbour > v; };
  // Spans are read from S and results go only to O, so a pixel already spread does not feed the
  // next one, and the order of the pixels does not affect the result.
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      const int v = s.at(x, y);
      // left, right, top and bottom end one step outside the span. For a grow with r = 1 and the
      // row 0 0 200 0 0, the pixel at x = 2 stops at left = 0 and right = 4, so columns 1 to 3 are
      // visited.
      int left = x - 1;
      while (left >= std::max(0, x - r) && passes(s.at(left, y), v)) left--;
      int right = x + 1;
      while (right <= std::min(width - 1, x + r) && passes(s.at(right, y), v)) right++;
      int top = y - 1;
      while (top >= std::max(0, y - r) && passes(s.at(x, top), v)) top--;
      int bottom = y + 1;
      while (bottom <= std::min(height - 1, y + r) && passes(s.at(x, bottom), v)) bottom++;
      // Only the pixel's own row and column were tested against v; the other pixels of this
      // rectangle are limited by the disc and by the comparison with O.
      for (int yy = top + 1; yy < bottom; yy++) {
        // The disc's centre is at (r, r). Offsets run from -r to r, so the indices run from 0 to
        // 2r: 0 to 6 for r = 3.
        const unsigned char* d = disc.row(r + yy - y);
        unsigned char* out = o.row(yy);
        for (int xx = left + 1; xx < right; xx++) {
          if (!d[r + xx - x]) continue;
          // Keeps the highest value reaching a pixel on a grow and the lowest on a shrink, so O
          // has to start at 0 or 255 respectively.
          if (grow ? out[xx] < v : out[xx] > v) out[xx] = uint8_t(v);
        }
      }
    }
  }
}

// Two tiles without pixels are equal, but a tile without pixels differs from one that has them,
// whatever its bytes are.
bool same_tile(const t_tile<64, 1>* a, const t_tile<64, 1>* b) {
  if (!a->data && !b->data) return true;
  if (!a->data || !b->data || a->size != b->size) return false;
  return std::memcmp(a->data, b->data, size_t(a->size)) == 0;
}

}  // namespace

// --- the selection ----------------------------------------------------------------

void Pic::begin_selection_edit() {
  // The floating selection is dropped before the operation opens, so its tiles are not written in
  // the middle of the selection edit. Each call needs a matching end_selection_edit.
  if (floating) commit_float();
  begin_paint_operation(get_active_pic_view_ptr(), 35);
}

void Pic::end_selection_edit() {
  // Set whatever the mask now holds: an edit that leaves only zeros still counts as a selection
  // until deselect clears the flag.
  has_selection = 1;
  end_operation();
}

void Pic::set_selection(const c_bitmap<unsigned char>* bitmap) {
  c_bitmap_shift<unsigned char>* mask = paper->mask;
  // Checked before anything is dropped or opened, so a rejected bitmap leaves the picture as it
  // was.
  if (!bitmap || bitmap->width != mask->width || bitmap->height != mask->height) throw_error();
  if (floating) commit_float();
  c_operation_guard operation(this, get_active_pic_view_ptr(), 35);
  for (int row = 0; row < tile_rows; row++) {
    for (int col = 0; col < tile_cols; col++) {
      // Equal blocks are left out of the undo data. For the others the save must come before
      // copy_block, which overwrites the bytes to be kept.
      if (!mask->block_differs(*bitmap, col, row)) continue;
      save_selection_tile(col, row);
      mask->copy_block(*bitmap, col, row);
    }
  }
  has_selection = 1;
  operation.end();
}

void Pic::expand_selection(int r) {
  if (!has_selection || r < 1) return;
  auto out = window_bitmap(*this);
  // The grow only raises values, so it starts from the lowest one.
  out->fill_rect(0, 0, out->width, out->height, 0);
  auto disc = c_bitmap<unsigned char>::make_disc(r);
  morph(*paper->mask, *out, *disc, r, width, height, true);
  set_selection(out.get());
}

void Pic::contract_selection(int r) {
  if (!has_selection || r < 1) return;
  auto out = window_bitmap(*this);
  // Outside the canvas the output is 0, so nothing undefined reaches the
  // selection.
  out->fill_rect(0, 0, out->width, out->height, 0);
  // The shrink only lowers values, so the canvas starts at 255. Pixels outside the canvas are
  // never looked at, so its border does not eat into the selection: a canvas selected at 255
  // throughout stays as it is.
  out->fill_rect(0, 0, width, height, 255);
  auto disc = c_bitmap<unsigned char>::make_disc(r);
  morph(*paper->mask, *out, *disc, r, width, height, false);
  set_selection(out.get());
}

// --- channels -----------------------------------------------------------------------

void Pic::channel_to_selection(AlphaChannel* channel) {
  if (!channel) return;
  // A channel tile without pixels counts as unselected, hence the fill of 0.
  auto b = grid_bitmap(*this, channel->tiles.get(), 0);
  set_selection(b.get());
}

void Pic::add_channel_to_selection(AlphaChannel* channel) {
  if (!channel) return;
  auto b = grid_bitmap(*this, channel->tiles.get(), 0);
  auto s = selection_bitmap(*this);
  // The larger byte wins: 100 in the channel and 180 in the selection give 180. The result
  // replaces the channel's scratch copy, not the channel.
  b->max_of(*b, *s, 0, 0, b->width, b->height);
  set_selection(b.get());
}

void Pic::selection_to_channel(AlphaChannel* channel) {
  if (!channel) return;
  auto grid = std::make_unique<ScTiles>(mask_tile_mgr, tile_cols, tile_rows);
  copy_selection_into_grid(grid.get(), paper->mask);
  // The old grid moves into the record whole, without copying tiles. This has to happen before the
  // assignment below, which would otherwise free it.
  auto record = std::make_unique<UndoAlphaSaveSelect>(channel, std::move(channel->tiles));
  channel->tiles = std::move(grid);
  push_undo(record.release());
}

void Pic::add_selection_to_channel(AlphaChannel* channel) {
  if (!channel) return;
  auto grid = std::make_unique<ScTiles>(mask_tile_mgr, tile_cols, tile_rows);
  copy_selection_into_grid(grid.get(), paper->mask);
  // Has to read the channel's old grid before the next statement moves it into the record.
  max_into_grid(grid.get(), channel->tiles.get());
  auto record = std::make_unique<UndoAlphaSaveSelect>(channel, std::move(channel->tiles));
  channel->tiles = std::move(grid);
  push_undo(record.release());
}

UndoData* Pic::apply_alpha_save_record(UndoData* record) {
  auto& r = static_cast<UndoAlphaSaveSelect&>(*record);
  // Applying a record empties its grid, so applying the same one twice throws here. The way back
  // is the new record returned below, which holds the grid just replaced; one record type thus
  // serves both directions.
  if (!r.channel || !r.tiles) throw_error();
  std::unique_ptr<ScTiles> now = std::move(r.channel->tiles);
  r.channel->tiles = std::move(r.tiles);
  return new UndoAlphaSaveSelect(r.channel, std::move(now));
}

// --- layer masks --------------------------------------------------------------------

void Pic::selection_to_layer_mask(Layer* layer) {
  if (!layer) return;
  // Unlike the two functions below, this one does not require a selection. After deselect the
  // bytes are all 0, and that is what the layer mask receives.
  auto s = selection_bitmap(*this);
  apply_bitmap_to_layer_mask(this, layer, s.get());
}

void Pic::add_selection_to_layer_mask(Layer* layer) {
  if (!layer || !has_selection) return;
  if (!layer->mask) layer->mask = new LayerMask(layer);
  // Mask tiles without pixels stand for fill_value, so they are flattened to it before being
  // combined with the selection.
  auto m = grid_bitmap(*this, layer->mask->tiles, layer->mask->fill_value);
  auto s = selection_bitmap(*this);
  m->max_of(*m, *s, 0, 0, m->width, m->height);
  apply_bitmap_to_layer_mask(this, layer, m.get());
}

void Pic::subtract_selection_from_layer_mask(Layer* layer) {
  if (!layer || !has_selection) return;
  if (!layer->mask) layer->mask = new LayerMask(layer);
  auto m = grid_bitmap(*this, layer->mask->tiles, layer->mask->fill_value);
  auto s = selection_bitmap(*this);
  m->difference_of(*m, *s, 0, 0, m->width, m->height);
  apply_bitmap_to_layer_mask(this, layer, m.get());
}

void select_layer_mask(Pic* picture, Layer* layer) {
  if (!picture || !layer || !layer->mask) return;
  auto m = grid_bitmap(*picture, layer->mask->tiles, layer->mask->fill_value);
  picture->set_selection(m.get());
}

void add_layer_mask_to_selection(Pic* picture, Layer* layer) {
  if (!picture || !layer) return;
  // Without a selection there is nothing to merge with, so the layer mask alone becomes the
  // selection; select_layer_mask also handles a layer that has no mask.
  if (!picture->has_selection) {
    select_layer_mask(picture, layer);
    return;
  }
  if (!layer->mask) return;
  auto m = grid_bitmap(*picture, layer->mask->tiles, layer->mask->fill_value);
  auto s = selection_bitmap(*picture);
  m->max_of(*m, *s, 0, 0, m->width, m->height);
  picture->set_selection(m.get());
}

void subtract_layer_mask_from_selection(Pic* picture, Layer* layer) {
  if (!picture || !layer || !layer->mask) return;
  auto m = grid_bitmap(*picture, layer->mask->tiles, layer->mask->fill_value);
  auto s = selection_bitmap(*picture);
  // The selection is the first operand here and the mask the second, the reverse of
  // subtract_selection_from_layer_mask; the order decides which is taken from which.
  s->difference_of(*s, *m, 0, 0, s->width, s->height);
  picture->set_selection(s.get());
}

void apply_bitmap_to_layer_mask(Pic* picture, Layer* layer, const c_bitmap<unsigned char>* bitmap) {
  if (!picture || !layer || !bitmap) return;
  if (!layer->mask) layer->mask = new LayerMask(layer);
  auto record = std::make_unique<UndoPaintData>(picture->tile_mgr, picture->tile_cols, picture->tile_rows, layer);
  record->ensure_mask_grid(picture->mask_tile_mgr);
  // The record's grid first receives the new mask. Exchanging the tiles that differ then leaves
  // the new pixels in the layer and the old ones in the record, with no separate backup copy.
  copy_bitmap_into_grid(record->mask_tiles, bitmap);
  for (int row = 0; row < picture->tile_rows; row++) {
    for (int col = 0; col < picture->tile_cols; col++) {
      t_tile<64, 1>* current = layer->mask->tiles->tile_at(col, row);
      t_tile<64, 1>* fresh = record->mask_tiles->tile_at(col, row);
      if (same_tile(current, fresh)) {
        // The unchanged copy gives its block back, and its mask_props entry is not set, so the
        // record keeps only tiles that were exchanged.
        picture->mask_tile_mgr->release_tile(fresh);
        continue;
      }
      exchange_tiles(current, fresh);
      record->mask_props->set(col, row, 1);
      // The work surface may hold the old mask here (mask painting loads it):
      // it is loaded again before the next stroke uses it.
      picture->paper->tiles_info->at(col, row).state = 0;
      c_pic_tile_info& info = picture->tiles_info->at(col, row);
      info.content_counter++;
      info.dirty = 1;
      layer->mark_tile_changed(col, row, 1);
    }
  }
  // Pushed even when no tile differed.
  picture->push_undo(record.release());
}

// --- grids ----------------------------------------------------------------------------

void copy_selection_into_grid(ScTiles* grid, const c_bitmap_shift<unsigned char>* selection) {
  if (!grid || !selection) return;
  for (int row = 0; row < grid->rows; row++)
    for (int col = 0; col < grid->columns; col++) {
      t_tile<64, 1>* tile = grid->tile_at(col, row);
      // Every tile of the grid gets a block, even where the selection is all 0, because
      // block_to_tile needs somewhere to write.
      grid->mgr->alloc_tile(tile);
      selection->block_to_tile(col, row, tile);
    }
}

void copy_bitmap_into_grid(ScTiles* grid, const c_bitmap<unsigned char>* bitmap) {
  if (!grid || !bitmap) return;
  // The window type takes a non-const bitmap, hence the cast; the copy receives the window through
  // a const pointer and only reads it.
  c_bitmap_shift<unsigned char> window(const_cast<c_bitmap<unsigned char>*>(bitmap), 0, 0, bitmap->width,
                                       bitmap->height, false);
  copy_selection_into_grid(grid, &window);
}

void max_into_grid(ScTiles* target, const ScTiles* source) {
  if (!target || !source) return;
  // Only the area both grids share is merged; target tiles beyond it keep their content.
  const int cols = std::min(target->columns, source->columns), rows = std::min(target->rows, source->rows);
  for (int row = 0; row < rows; row++)
    for (int col = 0; col < cols; col++) {
      const t_tile<64, 1>* from = source->tile_at(col, row);
      // A source tile without pixels counts as 0 and cannot raise anything.
      if (!from->data) continue;
      t_tile<64, 1>* to = target->tile_at(col, row);
      // A target tile without pixels also counts as 0, so the maximum is simply the source tile.
      // It is cloned, so the two grids do not share a block.
      if (!to->data) {
        clone_mask_tile(target->mgr, to, from);
        continue;
      }
      t_tile_r<64, 1> src(from);
      t_tile_w<64, 1> dst(to);
      for (int i = 0; i < t_tile<64, 1>::pixels; i++) dst.data[i] = std::max(dst.data[i], src.data[i]);
    }
}

}  // namespace paint
