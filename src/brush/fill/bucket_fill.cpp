// The bucket and the mask fills it paints with.
#include <algorithm>
#include <memory>

#include "brush/record/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/ports/color_mgr.h"
#include "brush/fill/fill_options.h"
#include "brush/fill/fill_region.h"
#include "brush/fill/fill_textures.h"
#include "brush/kernels/kernel_row.h"
#include "brush/fill/magic_wand.h"
#include "brush/fill/mask_spans.h"
#include "brush/fill/status_puts.h"
#include "picture/pic.h"
#include "raster/surface/paper.h"

namespace paint {

// Paints the selected colour through the mask, one span of a row at a time, with the kernel doing
// the blending. Without a picture, paper or kernel it does nothing. Opacity 256 is full strength;
// above 257 a mask value of 255 would overflow the 16-bit coverage.
void BrushEngine::fill_mask(c_bitmap_shift<unsigned char>& mask, int left, int top, int right,
                            int bottom, unsigned opacity, brush_kernel kernel) {
  Pic* p = dynamic_cast<Pic*>(picture_);
  c_paper* paper = p ? p->get_paper() : nullptr;
  if (!paper || !kernel) return;
  kernel_row row;
  row.brush = current_brush();
  const Rgb c = get_select_color();
  set_dab_colour(row, uint16_t(c.r << 8), uint16_t(c.g << 8), uint16_t(c.b << 8));
  // Holds one span, indexed from its x0, so a span must never be wider than 64 pixels.
  uint16_t coverage[64];
  for_each_mask_span(p, paper, mask, left, top, right, bottom, [&](int y, int x0, int x1, bool selected) {
    const unsigned char* m = mask.row(y);
    for (int x = x0; x < x1; ++x) {
      unsigned v = m[x];
      // Scales by the selection with 255 as one: a selection of 255 leaves v exactly as it was
      // (255 * 255 * 257 + 255 is 255 * 65536), and 0 gives 0.
      if (selected) v = (v * paper->mask->at(x, y) * 257 + 255) >> 16;
      coverage[x - x0] = uint16_t(v * opacity);
    }
    row.coverage = coverage;
    row.pixels = &paper->paper->at(x0, y);
    row.count = x1 - x0;
    row.x = x0;
    row.y = y;
    kernel(row);
  });
}

void BrushEngine::fill_bitmap(c_bitmap<unsigned char>& mask, int left, int top, int right,
                              int bottom, unsigned opacity, brush_kernel kernel) {
  c_bitmap_shift<unsigned char> view(&mask, 0, 0, mask.width, mask.height, false);
  fill_mask(view, left, top, right, bottom, opacity, kernel);
}

void BrushEngine::fill_bitmap_current(c_bitmap<unsigned char>& mask, int left, int top, int right,
                                      int bottom, unsigned opacity) {
  // With the transparent colour selected, the fill takes paint away instead of laying it down.
  fill_bitmap(mask, left, top, right, bottom, opacity,
              is_transparent_color() ? kernel_erase : select_first_kernel());
}

void BrushEngine::erase_bitmap(c_bitmap<unsigned char>& mask) {
  fill_bitmap(mask, 0, 0, mask.width, mask.height, 256, kernel_erase);
}

// Finds the region around the seed pixel, applies the bucket texture, then fills or erases through
// the resulting mask. A seed outside the picture is ignored, and a null region ends the call
// before any pixel changes.
void BrushEngine::bucket_fill(int x, int y) {
  Pic* p = dynamic_cast<Pic*>(picture_);
  if (!p || !p->get_paper() || x < 0 || x >= p->width || y < 0 || y >= p->height) return;
  const c_status_puts status(bucket_fill_status(x, y));
  c_fill_wait no_wait;
  // seed_fill_region takes a reference, so a local object stands in when no fill_wait is set.
  c_fill_wait& wait = fill_wait ? *fill_wait : no_wait;
  c_seed_fill_options o = read_bucket_options();
  c_bitmap<unsigned char> first(p->width, p->height), second(p->width, p->height);
  c_bitmap<unsigned char>* region = seed_fill_region(wait, p, x, y, first, second, o, shift_held);
  if (!region) return;
  c_brush* brush = current_brush();
  c_bitmap<unsigned char>* texture = get_bucket_texture();
  // Texture effect 2 hands the texture to the fill itself, so this path must return before the
  // texture is multiplied into the region.
  if (texture && brush && brush->params[bp::texture_effect].value_i32 == 2) {  // Alt has no effect here
    fill_bitmap_textured_current(*region, o.result_left, o.result_top, o.result_right,
                                 o.result_bottom, read_bucket_opacity(), *texture);
    return;
  }
  multiply_by_texture(region, texture);
  // Alt erases whatever the selected colour, at full strength over the whole mask; the bucket's
  // opacity applies only to the fill.
  if (alt_held)
    erase_bitmap(*region);
  else
    fill_bitmap_current(*region, o.result_left, o.result_top, o.result_right, o.result_bottom,
                        unsigned(read_bucket_opacity()));
}

}  // namespace paint
