// Whole-picture selection edits: select all, from a layer's alpha, subtract a
// layer, deselect, invert, and the selection's bounds. Each edit saves every
// selection tile before it changes in one record.
#include <algorithm>
#include <cstring>
#include <memory>

#include "picture/channel_records.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "picture/undo_paint_data.h"
#include "raster/bitmap_shift.h"
#include "raster/paper.h"
#include "raster/tile_view.h"

namespace paint {

namespace {

// A selection edit: saves each mask block once before it changes, and at the
// end pushes the record and marks the selection present.
class selection_edit {
public:
  explicit selection_edit(Pic* picture)
      : picture(picture),
        mask(picture->paper->mask),
        record(std::make_unique<UndoSelectData>(picture->mask_tile_mgr, picture->tile_cols,
                                                picture->tile_rows, picture->has_selection)) {
    // A floating selection is dropped into its layer first.
    if (picture->floating) picture->commit_float();
  }

  // Must run before the block's bytes change. A second call for the same block keeps the first
  // copy, so the record holds the state before the edit, but it still raises the counter.
  void save(int col, int row) {
    if (!record->saved(col, row)) {
      t_tile<64, 1>* tile = record->tiles->tile_at(col, row);
      picture->mask_tile_mgr->alloc_tile(tile);
      mask->block_to_tile(col, row, tile);
      record->props->set(col, row, 1);
    }
    picture->tiles_info->at(col, row).composite_counter++;
  }

  // Calls f(mask byte, x, y) → new byte over the block, clipped to the mask.
  template <class F>
  void apply(int col, int row, F f) {
    // With a mask 100 wide, column 1 starts at x0 = 64 and gets w = 36. A block wholly outside
    // gives a size of zero or less, and the loops don't run.
    const int x0 = col * 64, y0 = row * 64;
    const int w = std::min(64, mask->width - x0), h = std::min(64, mask->height - y0);
    for (int y = 0; y < h; y++) {
      unsigned char* p = mask->row(y0 + y) + x0;
      for (int x = 0; x < w; x++) p[x] = f(p[x], x, y);
    }
  }

  // Hands the record over, leaving it null, so no save may follow. The selection counts as present
  // whatever bytes the mask now holds.
  void finish() {
    picture->has_selection = 1;
    picture->push_undo(record.release());
    picture->end_stroke();
  }

  Pic* picture;
  c_bitmap_shift<unsigned char>* mask;
  std::unique_ptr<UndoSelectData> record;
};

// The bounds scan over the canvas part of the mask.
template <class F>
int scan(Pic* picture, F pick) {
  c_bitmap_shift<unsigned char>* mask = picture->paper->mask;
  const int w = std::min(picture->width, mask->width), h = std::min(picture->height, mask->height);
  // -1 means no selected pixel was found. Any nonzero byte counts, so a value of 1 widens the
  // bounds as much as 255.
  int best = -1;
  for (int y = 0; y < h; y++) {
    const unsigned char* p = mask->row(y);
    for (int x = 0; x < w; x++)
      if (p[x]) best = pick(best, x, y);
  }
  return best;
}

}  // namespace

void Pic::select_all() {
  selection_edit edit(this);
  for (int row = 0; row < tile_rows; row++) {
    for (int col = 0; col < tile_cols; col++) {
      edit.save(col, row);
      edit.apply(col, row, [](unsigned char, int, int) { return (unsigned char)255; });
    }
  }
  edit.finish();
}

// With add the larger of mask and alpha stays: 200 and 120 give 200, while replacing gives 120. A
// null layer returns before the edit exists, so a floating selection stays afloat and nothing is
// recorded.
void Pic::select_from_layer(Layer* layer, bool add) {
  if (!layer) return;
  selection_edit edit(this);
  for (int row = 0; row < tile_rows; row++) {
    for (int col = 0; col < tile_cols; col++) {
      t_tile_r<64, pixel_bytes> view(layer->get_tile(col, row));
      if (view.data) {
        edit.save(col, row);
        const uint8_t* px = view.data;
        edit.apply(col, row, [&](unsigned char m, int x, int y) {
          // x and y are relative to the block, which matches the 64-pixel tile rows: x = 3, y = 2
          // reads pixel 131.
          const unsigned char a = px[(y * 64 + x) * pixel_bytes + pixel_format::alpha];
          return add ? std::max(m, a) : a;
        });
      } else if (!add && paper->mask_block_has_pixels(col, row)) {
        // No layer tile means alpha 0, so replacing clears the block. Blocks already empty are
        // skipped, and adding would change nothing here.
        edit.save(col, row);
        edit.apply(col, row, [](unsigned char, int, int) { return (unsigned char)0; });
      }
    }
  }
  edit.finish();
}

void Pic::subtract_layer_from_selection(Layer* layer) {
  if (!layer) return;
  selection_edit edit(this);
  for (int row = 0; row < tile_rows; row++) {
    for (int col = 0; col < tile_cols; col++) {
      t_tile_r<64, pixel_bytes> view(layer->get_tile(col, row));
      // A missing tile would subtract 0, so the block needs no save.
      if (!view.data) continue;
      edit.save(col, row);
      const uint8_t* px = view.data;
      edit.apply(col, row, [&](unsigned char m, int x, int y) {
        // The difference is an int, so it can go negative before the clamp: 200 - 80 gives 120, 50
        // - 80 gives 0.
        return (unsigned char)std::max(m - px[(y * 64 + x) * pixel_bytes + pixel_format::alpha], 0);
      });
    }
  }
  edit.finish();
}

// Ends the edit by hand because finish() would mark the selection present. Only blocks with pixels
// are saved, as clearing the others changes nothing.
void Pic::deselect() {
  selection_edit edit(this);  // drops a floating selection first
  for (int row = 0; row < tile_rows; row++)
    for (int col = 0; col < tile_cols; col++)
      if (paper->mask_block_has_pixels(col, row)) edit.save(col, row);
  push_undo(edit.record.release());
  c_bitmap_shift<unsigned char>* mask = paper->mask;
  for (int y = 0; y < mask->height; y++) std::memset(mask->row(y), 0, size_t(mask->width));
  has_selection = 0;
  end_stroke();
}

// Needs no saved tiles: inverting twice gives back the same bytes, since 255 - (255 - v) = v.
void Pic::invert_selection() {
  invert_selection_mask();
  push_undo(new UndoSelectReverse);
}

// Pushes no undo record; invert_selection adds it.
void Pic::invert_selection_mask() {
  c_bitmap_shift<unsigned char>* mask = paper->mask;
  for (int y = 0; y < mask->height; y++) {
    unsigned char* p = mask->row(y);
    for (int x = 0; x < mask->width; x++) p[x] = uint8_t(255 - p[x]);
  }
  // No byte is its own inverse (127 becomes 128), so the counters go up for the whole grid.
  for (int row = 0; row < tile_rows; row++)
    for (int col = 0; col < tile_cols; col++) tiles_info->at(col, row).composite_counter++;
  end_stroke();
}

// The first hit replaces -1 outright, since min would otherwise keep -1. An empty selection
// returns -1.
int Pic::selection_left() {
  return scan(this, [](int best, int x, int) { return best < 0 ? x : std::min(best, x); });
}

int Pic::selection_top() {
  return scan(this, [](int best, int, int y) { return best < 0 ? y : std::min(best, y); });
}

// One past the last selected column: pixels 10 to 19 give left 10 and right 20, so the width is
// right - left. Here max can start from -1, but an empty selection must be caught before adding 1,
// or it would return 0.
int Pic::selection_right() {
  const int last = scan(this, [](int best, int x, int) { return std::max(best, x); });
  return last < 0 ? -1 : last + 1;
}

// Exclusive like the right edge, with -1 for an empty selection.
int Pic::selection_bottom() {
  const int last = scan(this, [](int best, int, int y) { return std::max(best, y); });
  return last < 0 ? -1 : last + 1;
}

}  // namespace paint
