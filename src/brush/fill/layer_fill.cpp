// The textured mask fill and the Fill command.
#include <algorithm>
#include <memory>

#include "brush/record/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/ports/color_mgr.h"
#include "brush/kernels/kernel_row.h"
#include "brush/fill/mask_spans.h"
#include "picture/pic.h"
#include "raster/surface/paper.h"

namespace paint {

// Blends the mask span by span, giving each pixel its own colour from the mix table, chosen by the
// texture, and a coverage made of mask, selection and opacity. The kernel gets pointers to local
// buffers that the next span overwrites.
void BrushEngine::fill_shifted_mask(c_bitmap_shift<unsigned char>& mask, int left, int top,
                                    int right, int bottom, int opacity,
                                    c_bitmap<unsigned char>& texture, brush_kernel kernel) {
  Pic* p = dynamic_cast<Pic*>(picture_);
  c_paper* paper = p ? p->get_paper() : nullptr;
  if (!paper || !kernel || texture.width <= 0 || texture.height <= 0) return;
  c_brush* brush = current_brush();
  const int strength = brush ? int(brush->params[bp::texture].value_u32) : 0;
  const c_mix_table& table = get_mix_table();
  kernel_row row;
  row.brush = brush;
  // Indexed from the start of the span, so a span may hold at most 64 pixels.
  uint16_t coverage[64], colors[64 * 3];
  for_each_mask_span(p, paper, mask, left, top, right, bottom, [&](int y, int x0, int x1, bool selected) {
    const unsigned char* m = mask.row(y);
    // The texture is anchored to the picture's origin, so neighbouring fills join without a seam
    // in the pattern.
    const unsigned char* tex = texture.row(y % texture.height);
    for (int x = x0; x < x1; ++x) {
      const int k = x - x0;
      // A texture byte of 255 gives entry 255 at any strength; darker ones move down the table.
      // Byte 55 at strength 128 gives 200 × 128 >> 8 = 100, thus entry 155. Without a brush the
      // strength is 0 and the whole fill uses entry 255.
      const int i = ((255 - tex[x % texture.width]) * strength) >> 8;
      const c_rgb& c = table.entry[std::clamp(255 - i, 0, 255)];
      colors[k * 3] = c.b, colors[k * 3 + 1] = c.g, colors[k * 3 + 2] = c.r;
      // Full mask and opacity 256 give 65280, or 65025 under a full selection. The cap keeps
      // larger products from wrapping in 16 bits.
      const unsigned v = selected ? (unsigned(m[x]) * paper->mask->at(x, y) * unsigned(opacity)) >> 8
                                  : unsigned(m[x]) * unsigned(opacity);
      coverage[k] = uint16_t(std::min(v, 65535u));
    }
    row.coverage = coverage;
    row.pixels = &paper->paper->at(x0, y);
    row.count = x1 - x0;
    row.x = x0;
    row.y = y;
    row.color_source = colors;
    row.color_stride = 3;
    kernel(row);
  });
}

void BrushEngine::fill_bitmap_textured(c_bitmap<unsigned char>& mask, int left, int top, int right,
                                       int bottom, int opacity, c_bitmap<unsigned char>& texture,
                                       brush_kernel kernel) {
  c_bitmap_shift<unsigned char> view(&mask, 0, 0, mask.width, mask.height, false);
  fill_shifted_mask(view, left, top, right, bottom, opacity, texture, kernel);
}

void BrushEngine::fill_bitmap_textured_current(c_bitmap<unsigned char>& mask, int left, int top,
                                               int right, int bottom, int opacity,
                                               c_bitmap<unsigned char>& texture) {
  fill_bitmap_textured(mask, left, top, right, bottom, opacity, texture, select_first_kernel());
}

// Fills the selection, or everything when there is none. A brush with texture effect 2 and a
// selection goes through the textured mask fill; otherwise one flat colour is blended tile by
// tile.
void BrushEngine::fill_layer() {
  Pic* p = dynamic_cast<Pic*>(picture_);
  c_paper* paper = p ? p->get_paper() : nullptr;
  if (!paper) return;
  c_brush* brush = current_brush();
  const brush_kernel kernel = select_first_kernel();
  c_bitmap<unsigned char>* texture = brush ? brush->get_texture_bitmap() : nullptr;
  const bool selected = p->has_selection && paper->mask;
  if (texture && brush->params[bp::texture_effect].value_i32 == 2 && selected) {
    c_bitmap<unsigned char> m(p->width, p->height);
    // max_into keeps the larger value, so the mask has to start at zero.
    m.fill_rect(0, 0, p->width, p->height, 0);
    paper->mask->max_into(m);
    fill_bitmap_textured_current(m, 0, 0, p->width, p->height, 255, *texture);
    return;
  }
  const Rgb c = get_select_color();
  // Stored as blue, green, red, while set_dab_colour below takes red, green, blue.
  engine_color_[0] = uint16_t(c.b << 8), engine_color_[1] = uint16_t(c.g << 8),
  engine_color_[2] = uint16_t(c.r << 8);
  kernel_row row;
  row.brush = brush;
  set_dab_colour(row, uint16_t(c.r << 8), uint16_t(c.g << 8), uint16_t(c.b << 8));
  uint16_t coverage[64];
  // Whole tiles, also in the last column and row: the work surface is the
  // canvas rounded up to whole tiles.
  for (int tr = 0; tr < p->tile_rows; ++tr)
    for (int tc = 0; tc < p->tile_cols; ++tc) {
      // Tested before the tile is prepared, so tiles without selected pixels cost nothing more.
      if (selected && !paper->mask_block_has_pixels(tc, tr)) continue;
      p->prepare_paper_tile(tc, tr);
      for (int y = 64 * tr; y < 64 * tr + 64; ++y) {
        if (selected) {
          for (int k = 0; k < 64; ++k) {
            const int x = 64 * tc + k;
            // The mask can be smaller than the tiles: with one 100 wide, the second tile covers
            // columns 64 to 127, and those from 100 on get no coverage.
            coverage[k] = x < paper->mask->width && y < paper->mask->height
                              ? uint16_t(paper->mask->at(x, y) * 256)
                              : 0;
          }
        } else {
          // 255 × 256, the same coverage as a fully selected pixel.
          std::fill(coverage, coverage + 64, uint16_t(65280));
        }
        row.coverage = coverage;
        row.pixels = &paper->paper->at(64 * tc, y);
        row.count = 64;
        row.x = 64 * tc;
        row.y = y;
        kernel(row);
      }
    }
}

}  // namespace paint
