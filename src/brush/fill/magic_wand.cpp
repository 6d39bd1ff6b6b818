/*
 * Carries a wand click from the settings to the selection. Plain settings take a short path that
 * writes straight into the selection mask while filling. Otherwise a region is built in one of two
 * picture-sized bitmaps, optionally modulated by the brush texture, and then added to or
 * subtracted from the selection. Both paths take the seed colour from the clicked pixel and
 * compare with it either the flat picture or a layer, which must be composed or loaded before any
 * pixel is read.
 */
#include "brush/fill/magic_wand.h"

#include <memory>

#include "base/settings/tool_params.h"
#include "brush/record/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/fill/fill_options.h"
#include "brush/fill/fill_region.h"
#include "brush/fill/seed_fill_walls.h"
#include "brush/fill/status_puts.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "raster/surface/paper.h"
#include "raster/surface/selection_ops.h"

namespace paint {

namespace {

// The sub-current layer wins when there is one.
Layer* fill_layer(Pic* p) {
  Layer* l = p->get_sub_current_layer();
  return l ? l : p->get_current_layer();
}

// Red sits in the lowest byte, as in layer_seed, but the top byte stays 0 because the flat picture
// gives no alpha.
uint32_t flat_seed(Pic* p, int x, int y) {
  const Rgb c = p->get_flat_pixel(x, y);
  return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16;
}

uint32_t layer_seed(Layer* layer, int x, int y) {
  unsigned char px[4];
  get_layer_pixel(px, layer, x, y);  // R, G, B, A
  return uint32_t(px[0]) | uint32_t(px[1]) << 8 | uint32_t(px[2]) << 16 | uint32_t(px[3]) << 24;
}

// A fill can wander anywhere, so all tiles are loaded up front.
void load_paper(Pic* p) {
  for (int j = 0; j < p->tile_rows; ++j)
    for (int i = 0; i < p->tile_cols; ++i) p->load_paper_tile(i, j);
}

}  // namespace

// Gap closing, the selection option, channel targets and a sub-current layer need a wall mask made
// for the whole picture first. The remaining cases test pixels directly during the fill and save
// that pass. Returns null without a work surface or layer; otherwise the result is first or
// second.
c_bitmap<unsigned char>* seed_fill_region(c_fill_wait& wait, Pic* p, int x, int y,
                                          c_bitmap<unsigned char>& first,
                                          c_bitmap<unsigned char>& second,
                                          c_seed_fill_options& o, bool shift) {
  c_paper* paper = p ? p->get_paper() : nullptr;
  Layer* layer = p ? fill_layer(p) : nullptr;
  if (!paper || !layer) return nullptr;
  const bool closing = o.close_gaps || shift;
  // Without channels, target 1 falls back to the layers, which also keeps channels[0] below valid.
  const bool channel_mode = o.target == 1 && !p->channels.empty();
  // The picture as the layers are now, composed in one batch before the
  // pixels are read.
  if (o.use_all_layers) p->compose_up_to_date();
  if (closing || o.use_selection || channel_mode || (p->get_sub_current_layer() && !o.use_all_layers)) {
    c_bitmap<unsigned char> walls(p->width, p->height);
    if (channel_mode)
      seed_fill_mark_bounds_1ch(walls, p, p->current_channel ? p->current_channel : p->channels[0], o);
    else if (o.use_all_layers)
      seed_fill_mark_flat(walls, p, flat_seed(p, x, y), o);
    else
      seed_fill_mark_bounds_rgba(walls, p, layer, layer_seed(layer, x, y), o);
    // Called directly because Shift asks for closing even when o.close_gaps is off, and
    // seed_fill_region_walls looks only at that option.
    if (closing) return seed_fill_close_gaps_walls(wait, walls, x, y, first, second, o);
    return seed_fill_region_walls(wait, walls, x, y, first, second, o);
  }
  seed_fill_clear_region(x, y, first, second, o);
  c_fill_bitmap_obj obj{&first};
  if (o.use_all_layers) {
    c_src_dib24 src{p->flat_image, 1, 1, p->width, p->height};
    auto check = make_dib24_bounds(flat_seed(p, x, y), o.tolerance);
    seed_fill_bitmap_dib24(wait, src, check, obj, x, y, p->width, p->height, o);
  } else {
    load_paper(p);
    c_src_color_bitmap src{paper->paper, p->width, p->height};
    // The seed is brought to 16 bits per component, the form the bounds for the work surface are
    // made from.
    auto check = make_color_bounds(color_to_rgba16(layer_seed(layer, x, y)), o.tolerance);
    seed_fill_bitmap_color(wait, src, check, obj, x, y, p->width, p->height, o);
  }
  return seed_fill_finish_region(first, second, o);
}

// Needs no region bitmap: the fill hands its pixels to obj, which sets them to 255, or to 0 with
// Alt. The options stay const, as no result box is wanted back.
void magic_wand_simple(c_fill_wait& wait, Pic* p, int x, int y, bool alt) {
  c_paper* paper = p ? p->get_paper() : nullptr;
  Layer* layer = p ? fill_layer(p) : nullptr;
  if (!paper || !layer) return;
  const c_seed_fill_options o = read_wand_options();
  c_fill_select_obj obj;
  obj.value = alt ? 0 : 255;
  obj.picture = p;
  obj.mask = p->get_selection_mask();
  obj.region_update = [p](int rx, int ry, int w, int h) { p->region_update(rx, ry, w, h); };
  if (o.use_all_layers) {
    p->compose_up_to_date();
    c_src_dib24 src{p->flat_image, 1, 1, p->width, p->height};
    auto check = make_dib24_bounds(flat_seed(p, x, y), o.tolerance);
    seed_fill_select_dib24(wait, src, check, obj, x, y, p->width, p->height, o.use_size, o.size,
                           o.contiguous);
  } else {
    load_paper(p);
    c_src_color_bitmap src{paper->paper, p->width, p->height};
    auto check = make_color_bounds(color_to_rgba16(layer_seed(layer, x, y)), o.tolerance);
    seed_fill_select_color(wait, src, check, obj, x, y, p->width, p->height, o.use_size, o.size,
                           o.contiguous);
  }
}

void BrushEngine::magic_wand(int x, int y) {
  Pic* p = dynamic_cast<Pic*>(picture_);
  // The seed pixel is read at (x, y), so a click outside the picture must stop here.
  if (!p || !p->get_paper() || x < 0 || x >= p->width || y < 0 || y >= p->height) return;
  // Named so that it lives until the function returns; a temporary would be gone at the end of
  // this line.
  const c_status_puts status(magic_wand_status(x, y));
  c_fill_wait no_wait;
  c_fill_wait& wait = fill_wait ? *fill_wait : no_wait;
  c_seed_fill_options o = read_wand_options();
  if (wand_is_simple(o)) return magic_wand_simple(wait, p, x, y, alt_held);
  // These must outlive region, which points to one of them.
  c_bitmap<unsigned char> first(p->width, p->height), second(p->width, p->height);
  c_bitmap<unsigned char>* region = seed_fill_region(wait, p, x, y, first, second, o, shift_held);
  if (!region) return;
  // A brush without a texture gives null, and the region then stays unchanged.
  if (read_wand_texture() == fill_texture_brush && stroke_brush)
    multiply_by_texture(region, stroke_brush->get_texture_bitmap());
  if (alt_held)
    selection_subtract_bitmap(p, region);
  else
    selection_add_bitmap(p, region, o.result_left, o.result_top, o.result_right, o.result_bottom, 256, false);
}

}  // namespace paint
