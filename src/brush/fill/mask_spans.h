// The row spans of the work surface that a mask fill touches.
#pragma once

#include <algorithm>

#include "picture/pic.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/surface/paper.h"

namespace paint {

// Walks [left, right) × [top, bottom), clipped to the canvas, tile by tile of
// the work surface. Blocks where the mask is empty, or where a selection
// exists and holds nothing, are skipped; every other tile is prepared for
// painting, then span(y, x0, x1, selected) is called for each of its rows.
// `selected` tells whether the selection mask weights the coverage.
template <class Span>
void for_each_mask_span(Pic* p, c_paper* paper, c_bitmap_shift<unsigned char>& mask, int left, int top,
                        int right, int bottom, Span span) {
  const int l = std::max(0, left), t = std::max(0, top);
  const int r = std::min(right, int(p->width)), b = std::min(bottom, int(p->height));
  if (l >= r || t >= b) return;
  const bool selected = p->has_selection && paper->mask;
  for (int tr = t / 64; tr < (b + 63) / 64; ++tr)
    for (int tc = l / 64; tc < (r + 63) / 64; ++tc) {
      const int x0 = std::max(l, 64 * tc), x1 = std::min(r, 64 * tc + 64);
      if (x0 >= x1 || mask.is_block_empty(tc, tr)) continue;
      if (selected && !paper->mask_block_has_pixels(tc, tr)) continue;
      p->prepare_paper_tile(tc, tr);
      for (int y = std::max(t, 64 * tr); y < std::min(b, 64 * tr + 64); ++y) span(y, x0, x1, selected);
    }
}

}  // namespace paint
