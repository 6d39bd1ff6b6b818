// The region of a wand or bucket click, built from a wall mask (255 = a pixel
// the fill must not enter): the seed fill, gap closing, and the soft edge and
// expansion of the result. Also the bitmap steps gap closing is made of and
// the texture modulation of a region.
#pragma once

#include "brush/fill/seed_fill.h"

namespace paint {

// Rectangle steps on byte bitmaps inside [left, right) × [top, bottom), clipped
// by the bitmaps.
struct fill_rect_box {
  int left, top, right, bottom;
};
void copy_rect(c_bitmap<unsigned char>& dst, const c_bitmap<unsigned char>& src, fill_rect_box box);
// dst = 0 where src is 0.
void mask_by_rect(c_bitmap<unsigned char>& dst, const c_bitmap<unsigned char>& src, fill_rect_box box);
// dst = 255 where it was 0, else 0.
void invert_rect(c_bitmap<unsigned char>& dst, fill_rect_box box);
// dst = src where src is not 0.
void copy_nonzero_rect(c_bitmap<unsigned char>& dst, const c_bitmap<unsigned char>& src,
                       fill_rect_box box);

// r = (r × t × 257 + 1024) >> 16, t the texture byte at (x mod texture width,
// y mod texture height). Nothing happens when either is missing.
void multiply_by_texture(c_bitmap<unsigned char>* region, const c_bitmap<unsigned char>* texture);

// The region around (x, y) over the wall mask: first and second have the
// wall mask's size. Returns the one that holds the region. The options' result
// box receives the region's box widened by the edge margin (expand, plus 1 with
// antialias) and clamped to the picture. With close_gaps the gaps of up to
// about 2 × gap pixels in the walls are closed first.
c_bitmap<unsigned char>* seed_fill_region_walls(c_fill_wait& wait, const c_bitmap<unsigned char>& walls,
                                                int x, int y, c_bitmap<unsigned char>& first,
                                                c_bitmap<unsigned char>& second,
                                                c_seed_fill_options& options);
// Clears both bitmaps over the limit box of a fill from (x, y) widened by the
// edge margin, before a fill writes into first.
void seed_fill_clear_region(int x, int y, c_bitmap<unsigned char>& first,
                            c_bitmap<unsigned char>& second, const c_seed_fill_options& options);
// After a fill into first: widens the result box by the margin, clamps it,
// then the soft edge and the expansion. Returns the bitmap holding the region.
c_bitmap<unsigned char>* seed_fill_finish_region(c_bitmap<unsigned char>& first,
                                                 c_bitmap<unsigned char>& second,
                                                 c_seed_fill_options& options);
// The gap-closing form, whatever close_gaps says.
c_bitmap<unsigned char>* seed_fill_close_gaps_walls(c_fill_wait& wait,
                                                    const c_bitmap<unsigned char>& walls, int x,
                                                    int y, c_bitmap<unsigned char>& first,
                                                    c_bitmap<unsigned char>& second,
                                                    c_seed_fill_options& options);

}  // namespace paint
