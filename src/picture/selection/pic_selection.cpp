// Whole-picture selection edits: select all, from a layer's alpha, subtract a
// layer, deselect, invert, and the selection's bounds. Each edit saves every
// selection block before it changes in its one record; the first three run as
// a selection operation (begin_selection_edit … end_selection_edit).
#include <algorithm>
#include <cstring>
#include <memory>

#include "picture/undo/channel_records.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "picture/undo/undo_paint_data.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/surface/paper.h"
#include "raster/tiles/tile_view.h"

namespace paint {

namespace {

// Calls f(mask byte, x, y) → new byte over the block at (col, row), clipped to
// the mask.
template <class F>
void apply_block(c_bitmap_shift<unsigned char>& mask, int col, int row, F f) {
  const int x0 = col * 64, y0 = row * 64;
  const int w = std::min(64, mask.width - x0), h = std::min(64, mask.height - y0);
  for (int y = 0; y < h; y++) {
    unsigned char* p = mask.row(y0 + y) + x0;
    for (int x = 0; x < w; x++) p[x] = f(p[x], x, y);
  }
}

bool block_is_full(const c_bitmap_shift<unsigned char>& mask, int col, int row) {
  const int x0 = col * 64, y0 = row * 64;
  const int w = std::min(64, mask.width - x0), h = std::min(64, mask.height - y0);
  for (int y = 0; y < h; y++) {
    const unsigned char* p = mask.row(y0 + y) + x0;
    for (int x = 0; x < w; x++)
      if (p[x] != 255) return false;
  }
  return true;
}

// The bounds scan over the canvas part of the mask.
template <class F>
int scan(Pic* picture, F pick) {
  c_bitmap_shift<unsigned char>* mask = picture->paper->mask;
  const int w = std::min(picture->width, mask->width), h = std::min(picture->height, mask->height);
  int best = -1;
  for (int y = 0; y < h; y++) {
    const unsigned char* p = mask->row(y);
    for (int x = 0; x < w; x++)
      if (p[x]) best = pick(best, x, y);
  }
  return best;
}

}  // namespace

// Selecting everything is setting a selection of 255 everywhere: only the
// blocks that are not full yet are saved and filled, without making that
// bitmap.
void Pic::select_all() {
  c_bitmap_shift<unsigned char>& mask = *paper->mask;
  begin_selection_edit();
  for (int row = 0; row < tile_rows; row++) {
    for (int col = 0; col < tile_cols; col++) {
      if (block_is_full(mask, col, row)) continue;
      save_selection_tile(col, row);
      apply_block(mask, col, row, [](unsigned char, int, int) { return (unsigned char)255; });
    }
  }
  end_selection_edit();
}

void Pic::select_from_layer(Layer* layer, bool add) {
  if (!layer) return;
  c_bitmap_shift<unsigned char>& mask = *paper->mask;
  begin_selection_edit();
  for (int row = 0; row < tile_rows; row++) {
    for (int col = 0; col < tile_cols; col++) {
      t_tile_r<64, pixel_bytes> view(layer->get_tile(col, row));
      if (view.data) {
        save_selection_tile(col, row);
        const uint8_t* px = view.data;
        apply_block(mask, col, row, [&](unsigned char m, int x, int y) {
          const unsigned char a = px[(y * 64 + x) * pixel_bytes + pixel_format::alpha];
          return add ? std::max(m, a) : a;
        });
      } else if (!add && paper->mask_block_has_pixels(col, row)) {
        save_selection_tile(col, row);
        apply_block(mask, col, row, [](unsigned char, int, int) { return (unsigned char)0; });
      }
    }
  }
  end_selection_edit();
}

void Pic::subtract_layer_from_selection(Layer* layer) {
  if (!layer) return;
  c_bitmap_shift<unsigned char>& mask = *paper->mask;
  begin_selection_edit();
  for (int row = 0; row < tile_rows; row++) {
    for (int col = 0; col < tile_cols; col++) {
      t_tile_r<64, pixel_bytes> view(layer->get_tile(col, row));
      if (!view.data) continue;
      save_selection_tile(col, row);
      const uint8_t* px = view.data;
      apply_block(mask, col, row, [&](unsigned char m, int x, int y) {
        return (unsigned char)std::max(m - px[(y * 64 + x) * pixel_bytes + pixel_format::alpha], 0);
      });
    }
  }
  end_selection_edit();
}

// Not a selection operation: it clears the flag that ending one would set.
void Pic::deselect() {
  if (floating) commit_float();
  auto record = std::make_unique<UndoSelectData>(mask_tile_mgr, tile_cols, tile_rows, has_selection);
  for (int row = 0; row < tile_rows; row++)
    for (int col = 0; col < tile_cols; col++)
      if (paper->mask_block_has_pixels(col, row)) {
        record->save_block(*paper->mask, col, row);
        tiles_info->at(col, row).composite_counter++;
      }
  push_undo(record.release());
  c_bitmap_shift<unsigned char>* mask = paper->mask;
  for (int y = 0; y < mask->height; y++) std::memset(mask->row(y), 0, size_t(mask->width));
  paper->mask_filled(0, 0, mask->width, mask->height, 0);
  has_selection = 0;
  end_stroke();
}

void Pic::invert_selection() {
  invert_selection_mask();
  push_undo(new UndoSelectReverse);
}

void Pic::invert_selection_mask() {
  c_bitmap_shift<unsigned char>* mask = paper->mask;
  for (int y = 0; y < mask->height; y++) {
    unsigned char* p = mask->row(y);
    for (int x = 0; x < mask->width; x++) p[x] = uint8_t(255 - p[x]);
  }
  paper->mask_inverted(0, 0, mask->width, mask->height);
  for (int row = 0; row < tile_rows; row++)
    for (int col = 0; col < tile_cols; col++) tiles_info->at(col, row).composite_counter++;
  end_stroke();
}

int Pic::selection_left() {
  return scan(this, [](int best, int x, int) { return best < 0 ? x : std::min(best, x); });
}

int Pic::selection_top() {
  return scan(this, [](int best, int, int y) { return best < 0 ? y : std::min(best, y); });
}

int Pic::selection_right() {
  const int last = scan(this, [](int best, int x, int) { return std::max(best, x); });
  return last < 0 ? -1 : last + 1;
}

int Pic::selection_bottom() {
  const int last = scan(this, [](int best, int, int y) { return std::max(best, y); });
  return last < 0 ? -1 : last + 1;
}

}  // namespace paint
