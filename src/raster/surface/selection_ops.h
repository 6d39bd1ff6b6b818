// Combining a coverage mask into a picture's selection. The picture is reached
// through its interface: its selection is the window get_selection_mask()
// returns (canvas coordinates), its work surface (get_paper()) tells where the
// current selection has pixels, each changed 64×64 block is first saved for undo
// with save_selection_tile(column, row), and has_selection is set; width,
// height, tile_cols and tile_rows give the canvas. The operations are templates
// over the picture type so that they follow the interface as the picture
// grows; CPicture and Pic are the types they are meant for.
//
// The mask window is in canvas coordinates; pixels outside it count as 0.
// Rectangles are [left, right) × [top, bottom). A null picture or mask does
// nothing. Rules, with m the mask pixel, s the selection pixel and the opacity
// o (256 = full strength), div255(x) = (x × 257 + 255) >> 16:
//   add       o = 256: s = min(255, s + m)   o < 256: s = min(255, s + div255(o × m))
//   replace   o = 256: s = m                 o < 256: s = ⌊o × m / 256⌋
//   subtract  o = 256: s = max(0, s − m)     o < 256: s = max(0, s − div255(o × m))
#pragma once

#include <algorithm>

#include "raster/bitmap/bitmap.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/blend/blend_modes.h"
#include "raster/surface/paper.h"

namespace paint {

namespace selection_detail {

enum class rule { add, replace, subtract };

inline int mask_at(const c_bitmap_shift<unsigned char>& m, int x, int y) {
  return m.covers(x, y) ? m.at(x, y) : 0;
}

inline bool mask_block_used(const c_bitmap_shift<unsigned char>& m, int column, int row) {
  return 64 * column < m.width && 64 * row < m.height && m.block_has_pixels(column, row);
}

// Marks and saves block (column, row), then applies the rule to its pixels
// inside the rectangle.
template <class Picture>
void apply_block(Picture* p, const c_bitmap_shift<unsigned char>& m, int column, int row, int left, int top,
                 int right, int bottom, int o, rule how) {
  c_bitmap_shift<unsigned char>* s = p->get_selection_mask();
  if (!s) return;
  p->has_selection = 1;
  p->save_selection_tile(column, row);
  const int x0 = std::max({left, 64 * column, 0}), x1 = std::min({right, 64 * column + 64, s->width});
  const int y0 = std::max({top, 64 * row, 0}), y1 = std::min({bottom, 64 * row + 64, s->height});
  for (int y = y0; y < y1; ++y) {
    unsigned char* sel = s->row(y);
    for (int x = x0; x < x1; ++x) {
      const int mv = mask_at(m, x, y), sv = sel[x];
      int v;
      switch (how) {
        case rule::add: v = std::min(255, sv + (o >= 256 ? mv : div255(o * mv))); break;
        case rule::replace: v = o >= 256 ? mv : o * mv / 256; break;
        default: v = std::max(0, sv - (o >= 256 ? mv : div255(o * mv))); break;
      }
      sel[x] = static_cast<unsigned char>(v);
    }
  }
}

}  // namespace selection_detail

// The rectangle is the whole canvas in replace mode, else the given one cut to
// the canvas. The blocks from left div 64 to min(right div 64 + 1, tile
// columns) − 1 (rows likewise) are visited; a block is processed when the mask
// has a non-zero byte in it or, in replace mode, when the current selection has
// pixels there — so replacing with an empty mask clears the selection.
template <class Picture>
void selection_combine(Picture* p, c_bitmap_shift<unsigned char>* m, int left, int top, int right, int bottom,
                       int opacity, bool subtract, bool replace) {
  using namespace selection_detail;
  if (!p || !m) return;
  if (replace) {
    left = 0, top = 0, right = p->width, bottom = p->height;
  } else {
    left = std::max(0, left), top = std::max(0, top);
    right = std::min(right, int(p->width)), bottom = std::min(bottom, int(p->height));
  }
  if (left >= right || top >= bottom) return;
  const rule how = replace ? rule::replace : subtract ? rule::subtract : rule::add;
  c_paper* paper = replace ? p->get_paper() : nullptr;
  const int c1 = std::min(right / 64 + 1, int(p->tile_cols)), r1 = std::min(bottom / 64 + 1, int(p->tile_rows));
  for (int row = top / 64; row < r1; ++row)
    for (int column = left / 64; column < c1; ++column) {
      const bool used = mask_block_used(*m, column, row) || (paper && paper->mask_block_has_pixels(column, row));
      if (used) apply_block(p, *m, column, row, left, top, right, bottom, opacity, how);
    }
}

template <class Picture>
void selection_add(Picture* p, c_bitmap_shift<unsigned char>* m, int left, int top, int right, int bottom, int opacity,
                   bool replace) {
  selection_combine(p, m, left, top, right, bottom, opacity, false, replace);
}

template <class Picture>
void selection_subtract_area(Picture* p, c_bitmap_shift<unsigned char>* m, int left, int top, int right, int bottom,
                             int opacity) {
  selection_combine(p, m, left, top, right, bottom, opacity, true, false);
}

// A whole bitmap, seen through a window at (0, 0).
template <class Picture>
void selection_combine_bitmap(Picture* p, c_bitmap<unsigned char>* b, int left, int top, int right, int bottom,
                              int opacity, bool subtract, bool replace) {
  if (!p || !b) return;
  c_bitmap_shift<unsigned char> window(b, 0, 0, b->width, b->height, false);
  selection_combine(p, &window, left, top, right, bottom, opacity, subtract, replace);
}

template <class Picture>
void selection_add_bitmap(Picture* p, c_bitmap<unsigned char>* b, int left, int top, int right, int bottom,
                          int opacity, bool replace) {
  selection_combine_bitmap(p, b, left, top, right, bottom, opacity, false, replace);
}

// The per-block steps: the add (or replace) rule and the subtract rule applied
// to block (column, row) inside the rectangle, and the plain subtraction of one
// block where the mask has pixels. They mark and save the block like the whole
// operations.
template <class Picture>
void selection_add_rect(Picture* p, c_bitmap_shift<unsigned char>* m, int column, int row, int left, int top,
                        int right, int bottom, int opacity, bool replace) {
  using namespace selection_detail;
  if (!p || !m) return;
  apply_block(p, *m, column, row, left, top, right, bottom, opacity, replace ? rule::replace : rule::add);
}

template <class Picture>
void selection_subtract_rect(Picture* p, c_bitmap_shift<unsigned char>* m, int column, int row, int left, int top,
                             int right, int bottom, int opacity) {
  using namespace selection_detail;
  if (!p || !m) return;
  apply_block(p, *m, column, row, left, top, right, bottom, opacity, rule::subtract);
}

template <class Picture>
void selection_subtract_block(Picture* p, c_bitmap_shift<unsigned char>* m, int column, int row) {
  using namespace selection_detail;
  if (!p || !m || !mask_block_used(*m, column, row)) return;
  apply_block(p, *m, column, row, 0, 0, m->width, m->height, 256, rule::subtract);
}

// s = max(0, s − m) over every block of the picture in which the mask (compared
// block by block within its own size) has a non-zero byte.
template <class Picture>
void selection_subtract(Picture* p, c_bitmap_shift<unsigned char>* m) {
  if (!p || !m) return;
  for (int row = 0; row < p->tile_rows; ++row)
    for (int column = 0; column < p->tile_cols; ++column) selection_subtract_block(p, m, column, row);
}

template <class Picture>
void selection_subtract_bitmap(Picture* p, c_bitmap<unsigned char>* b) {
  if (!p || !b) return;
  c_bitmap_shift<unsigned char> window(b, 0, 0, b->width, b->height, false);
  selection_subtract(p, &window);
}

}  // namespace paint
