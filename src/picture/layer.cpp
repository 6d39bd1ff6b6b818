/*
 * Implements a layer's pixel reads, its render cache and the state derived from its settings.
 * mark_tile_changed flags a tile; get_render_tile later rebuilds a flagged cache tile from the
 * vector objects and the raster paint, and falls back to the raster when the cache tile holds no
 * pixels. get_pixel and get_shown_pixel read cache or raster without rebuilding, so they see
 * vector content as last rendered. The free functions at the end let callers pass null.
 */
#include "picture/layer.h"

#include <memory>

#include "base/dib/dib.h"
#include "picture/blend_funcs.h"
#include "picture/cpicture.h"
#include "picture/layer_image.h"
#include "picture/layer_list.h"
#include "picture/layer_mask.h"
#include "picture/layer_node.h"
#include "picture/layer_tiles_info.h"
#include "picture/vector/pen_points.h"
#include "picture/pic.h"
#include "picture/ports/plugin_notify.h"
#include "picture/vec_object.h"
#include "platform/core/errors.h"
#include "raster/blend/blend_run.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"

namespace paint {

CLayer::CLayer() { id = register_a_layer(this); }

// Runs after ~Layer has freed its members, so the id stays registered during that teardown.
CLayer::~CLayer() { unregister_a_layer(id); }

LayerExtraData::~LayerExtraData() { delete[] data; }

Layer::c_psd_channel::~c_psd_channel() { delete[] data; }

Layer::c_psd_data::~c_psd_data() {
  // alpha, red, green, blue and mask_channel point into this list, so deleting them separately
  // would free a record twice.
  for (int i = 0; i < channels.size(); i++) delete channels[i];
  channels.resize(0);
  delete mask;
}

Layer::Layer(Pic* pic) : picture(pic) {
  // Held by a smart pointer until tiles_info exists: ~Layer does not run when the constructor
  // throws, so a raw image would leak if the second allocation failed.
  std::unique_ptr<LayerImage> new_image(new LayerImage(this, pic->tile_cols, pic->tile_rows));
  tiles_info = new LayerTilesInfo(pic->tile_cols, pic->tile_rows);
  image = new_image.release();
  update_opacity_table();
  serial = pic->layer_serial++;
}

Layer::~Layer() {
  delete image;
  delete tiles_info;
  delete mask;
  delete preview;
  for (int i = 0; i < extra_data.size(); i++) delete extra_data[i];
  extra_data.resize(0);
  for (int i = 0; i < pen_strokes.size(); i++) delete pen_strokes[i];
  pen_strokes.resize(0);
}

CPicture* Layer::get_picture() { return picture; }

t_tile<64, pixel_bytes>* Layer::get_tile(int col, int row) { return image->tiles->tile_at(col, row); }

t_tile<64, pixel_bytes>* Layer::get_view_tile(int col, int row) {
  // A cache tile is returned even when it has no pixels; pixel_tile adds the fallback to the
  // raster for that case.
  if (t_tile<64, pixel_bytes>* cached = image->cache->tile_at(col, row)) return cached;
  return image->tiles->tile_at(col, row);
}

namespace {

// R, G, B, A of canvas pixel (x, y) in its tile; a tile without pixels gives
// 255, 255, 255, 0 and a grey pixel (grey, grey, grey, alpha).
void read_tile_pixel(unsigned char* out, const t_tile<64, pixel_bytes>* tile, int x, int y) {
  t_tile_r<64, pixel_bytes> view(tile);
  if (!view.data) {
    out[0] = out[1] = out[2] = 255;
    out[3] = 0;
    return;
  }
  uint8_t p[4];
  // Pixels are stored row by row. Canvas pixel (70, 130) lies in tile (1, 2) at local (6, 2),
  // which is pixel 2 * 64 + 6 = 134 of the block.
  pixel_format::to_bgra(p, view.data + ((y % 64) * 64 + x % 64) * pixel_bytes);
  // p is in B, G, R, A order while callers expect R, G, B, A, so red and blue change places.
  out[0] = p[2];
  out[1] = p[1];
  out[2] = p[0];
  out[3] = p[3];
}

// The tile a layer's pixels are read from: its view tile when that has
// pixels, else its raster tile.
t_tile<64, pixel_bytes>* pixel_tile(Layer& layer, int col, int row) {
  t_tile<64, pixel_bytes>* tile = layer.get_view_tile(col, row);
  return t_tile<64, pixel_bytes>::has_data(tile) ? tile : layer.get_tile(col, row);
}

}  // namespace

void Layer::get_pixel(unsigned char* out, int x, int y) {
  // This check comes first because / and % in the tile lookup rely on coordinates that are not
  // negative.
  if (!picture->contains_point(x, y)) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return;
  }
  read_tile_pixel(out, pixel_tile(*this, x / 64, y / 64), x, y);
}

void Layer::get_shown_pixel(unsigned char* out, int x, int y) {
  if (!picture->contains_point(x, y)) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return;
  }
  const int col = x / 64, row = y / 64;
  // The tile returned below may be this scratch, so the pixel has to be read before scratch goes
  // out of scope.
  c_scratch_tile scratch(picture->tile_mgr);
  const t_tile<64, pixel_bytes>* shown =
      lay_floats_over(picture, this, pixel_tile(*this, col, row), col, row, scratch.mgr, &scratch.tile);
  read_tile_pixel(out, shown, x, y);
}

t_tile<64, pixel_bytes>* Layer::get_render_tile(int col, int row) {
  t_tile<64, pixel_bytes>* raster = get_tile(col, row);
  t_tile<64, pixel_bytes>* cache = image->cache->tile_at(col, row);
  if (!cache) return raster;
  if (tiles_info->at(col, row).render_flag) {
    TileMgr* mgr = picture->tile_mgr;
    if (image->objects_cover_tile(col, row)) {
      // Vector objects bottom first, the paint over them, a moving object on top.
      mgr->alloc_tile(cache);
      // Clears what an earlier render left, since the objects are blended onto the existing
      // content. Passing cache as both scratch and layer tile then makes each call accumulate in
      // place.
      fill_tile(cache, 0, 0, 0, 0);
      for (int i = 0; i < image->objects.size(); i++)
        composite_float_object(mgr, cache, cache, col, row, *image->objects[i]);
      if (t_tile<64, pixel_bytes>::has_data(raster)) {
        t_tile_r<64, pixel_bytes> paint(raster);
        t_tile_w<64, pixel_bytes> under(cache);
        blend_over_run(under.data, under.data, paint.data, 64 * 64);
      }
      if (image->float_object)
        composite_float_object(mgr, cache, cache, col, row, *image->float_object);
    } else if (cache->data) {
      // With no object over the tile, dropping the block makes the return below choose the raster.
      mgr->release_tile(cache);
    }
  }
  return cache->data ? cache : raster;
}

void Layer::render_all_tiles() {
  for (int row = 0; row < image->tiles->rows; row++)
    for (int col = 0; col < image->tiles->columns; col++) get_render_tile(col, row);
}

int Layer::mask_value_at(int x, int y) {
  if (!mask || !picture->contains_point(x, y)) return 255;
  t_tile_r<64, 1> view(mask->tiles->tile_at(x / 64, y / 64));
  // A mask tile without a block stands for 4096 pixels of the fill value.
  if (!view.data) return mask->fill_value;
  return view.data[(y % 64) * 64 + x % 64];
}

bool Layer::is_visible_in_tree() const {
  if (!visible) return false;
  // Relies on the parent links of the last tree rebuild; one hidden folder at any depth hides the
  // layer.
  for (const Layer* p = parent; p; p = p->parent)
    if (!p->visible) return false;
  return true;
}

void Layer::set_blend_key(const std::string& key) {
  // Plug-in modes are looked up first, so a plug-in key wins over a built-in key with the same
  // text.
  if (c_blend_func_data* func = find_blend_func_by_key(key)) {
    blend_key = blend_keys::qass;
    blend_func = func;
  } else {
    char k[4] = {0, 0, 0, 0};
    // A key shorter than four characters is padded with zero bytes: "ab" becomes 'a', 'b', 0, 0.
    for (size_t i = 0; i < 4 && i < key.size(); i++) k[i] = key[i];
    blend_key = make_blend_key(k[0], k[1], k[2], k[3]);
    blend_func = nullptr;
  }
  // Recomputed for both branches, so leaving "pass" for another mode also clears the flag.
  pass_through = blend_key == blend_keys::pass ? 1 : 0;
}

void Layer::update_opacity_table() {
  // Rounds down: with effective_opacity 128, entry 200 is 25600 / 255 = 100 and entry 255 is 128.
  // At 255 the table is the identity. It must be rebuilt whenever effective_opacity changes.
  for (int i = 0; i < 256; i++) opacity_table[i] = uint8_t(i * effective_opacity / 255);
}

void Layer::mark_tile_changed(int col, int row, int flag) {
  LayerTileInfo& info = tiles_info->at(col, row);
  info.render_flag = uint8_t(flag);
  // A zero flag only withdraws the render request; preview levels stay as they are. A non-zero one
  // lowers both the tile's levels and the layer-wide ones, so the previews count as outdated at
  // either scope.
  if (flag) {
    info.preview_level = 0;
    info.mask_preview_level = 0;
    preview_level = 0;
    if (mask) mask->preview_level = 0;
  }
  // The node raises the tile's change count here and in every folder and
  // clip base above, so their cached tiles go stale.
  if (node) node->mark_tile_changed(col, row, flag);
}

void Layer::check_size(int width, int height) {
  // Rounds up so a partly covered tile counts: width 64 gives 127 / 64 = 1 column, width 65 gives
  // 128 / 64 = 2.
  int columns = (width + 63) / 64, rows = (height + 63) / 64;
  // The cache is refitted before the checks, so it already has the new size if one of them throws.
  image->fit_cache(columns, rows);
  if (image->tiles->columns != columns || image->tiles->rows != rows) throw_error();
  if (tiles_info->columns != columns || tiles_info->rows != rows) throw_error();
}

int get_layer_mask_value(Layer* layer, int x, int y) {
  return layer ? layer->mask_value_at(x, y) : 255;
}

void get_layer_pixel(unsigned char* out, Layer* layer, int x, int y) {
  if (layer) {
    layer->get_pixel(out, x, y);
  } else {
    out[0] = out[1] = out[2] = out[3] = 0;
  }
}

bool is_1bit_layer(const Layer* layer) { return layer && layer->pixel_kind == pixel_kind_1bit; }
bool is_8bit_layer(const Layer* layer) { return layer && layer->pixel_kind == pixel_kind_8bit; }
bool layer_is_folder(Layer* layer) { return layer && layer->is_folder(); }

bool is_layer_in_folder(Layer* folder, Layer* layer) {
  if (!folder || !layer) return false;
  // Starts at the parent, so a folder does not count as being inside itself.
  for (Layer* p = layer->parent; p; p = p->parent)
    if (p == folder) return true;
  return false;
}

int pic_layer_count(CPicture* picture) { return picture ? picture->get_layer_count() : 0; }
Layer* pic_get_layer(CPicture* picture, int index) {
  return picture ? picture->get_layer(index) : nullptr;
}
CLayer* pic_get_clayer(CPicture* picture, int index) {
  return picture ? picture->get_clayer(index) : nullptr;
}

// -1 is also the value id has before registration, so it does not name a registered layer.
int plugin_layer_id(const Layer* layer) { return layer ? layer->id : -1; }

}  // namespace paint
