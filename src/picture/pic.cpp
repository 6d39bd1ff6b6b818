/*
 * Builds a picture's parts, tears them down again, and answers simple queries about its pixels,
 * layers and tiles. Construction makes the images first, then the work surface, tile table, layer
 * list and undo sentinel, and ends with a size check over them. The flattened image starts as a
 * bare frame, so its pixels count only where the tile table says they were written. A pixel query
 * therefore composes a stale tile before reading it, while the layer queries pass through to the
 * layer list.
 */
#include "picture/pic.h"

#include <cstring>
#include <memory>

#include "base/debug_log.h"
#include "base/dib/dib.h"
#include "picture/anime_logger.h"
#include "picture/layer.h"
#include "picture/layer_node.h"
#include "picture/layer_list.h"
#include "picture/vector/pic_path.h"
#include "picture/trans_object.h"
#include "picture/undo/undo_data.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "raster/tiles/alpha_channel.h"
#include "picture/dib_cache.h"
#include "picture/image_object.h"
#include "raster/surface/paper.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_mgr.h"

namespace paint {

Pic::Pic(TileMgr* tile_mgr, int width, int height, const std::function<void()>& between)
    : CPicture(tile_mgr, width, height) {
  // A constructor that throws never gets its destructor run, so the catch block frees whatever was
  // already made. destroy_parts copes with parts that are still null.
  try {
    mask_tile_mgr = get_sc_tile_mgr();
    tile_mgr->alloc_tile(&background);
    std::memset(background.data, 255, background.size);
    // Rounds up so that a partial tile counts: width 64 gives 127 / 64 = 1 column, width 65 gives
    // 128 / 64 = 2.
    tile_cols = (width + 63) / 64;
    tile_rows = (height + 63) / 64;
    // tiles_info is still null here, so this call skips its table reset; the count of unwritten
    // tiles is set below instead.
    create_flat_image(between);
    paper = new c_paper(this, width, height);
    tiles_info = new PicTilesInfo(tile_cols, tile_rows);
    unwritten_tiles = tile_cols * tile_rows;
    layers = new c_layer_list(this);
    undo_stack.push_back(new c_undo_none);
    work_path = new Path;
    input_path = new Path;
    // Must follow the creation of the paper, tile table and layer list, since it throws when one
    // of them is missing.
    check_size(width, height);
    recorder = new c_anime_logger;
  } catch (...) {
    destroy_parts();
    throw;
  }
}

Pic::~Pic() { destroy_parts(); }

// Frees what the picture owns, in the order its parts refer to one another:
// undo records may own layers and channels that the rest no longer holds.
void Pic::destroy_parts() {
  // Before the layers: the source takes its image off its layer.
  delete transform_source;
  transform_source = nullptr;
  delete root;
  root = nullptr;
  // The list is null when construction failed before reaching it. The nodes were just deleted with
  // the tree, so each layer's pointer to its node is cleared before records and layers are
  // destroyed.
  if (layers) {
    for (int i = 0; i < layers->layers.size(); i++) {
      Layer* layer = layers->layers[i];
      layer->node = nullptr;
    }
  }
  delete_paths();
  for (int i = 0; i < undo_stack.size(); i++) delete undo_stack[i];
  undo_stack.resize(0);
  // Also while undo is suspended: the records would be lost otherwise.
  for (int i = 0; i < redo_stack.size(); i++) delete redo_stack[i];
  redo_stack.resize(0);
  for (int i = 0; i < channels.size(); i++) delete channels[i];
  channels.resize(0);
  current_channel = nullptr;
  delete layers;
  layers = nullptr;
  // current_layer and sub_layer only refer to layers, so they are cleared, not deleted.
  current_layer = nullptr;
  sub_layer = nullptr;
  delete floating;
  floating = nullptr;
  delete transform_float;
  transform_float = nullptr;
  delete paper;
  paper = nullptr;
  delete tiles_info;
  tiles_info = nullptr;
  delete flat_image;
  flat_image = nullptr;
  delete reduced_2;
  delete reduced_4;
  delete reduced_8;
  reduced_2 = reduced_4 = reduced_8 = nullptr;
  // The tile has data only if its allocation succeeded.
  if (background.data) tile_mgr->release_tile(&background);
}

void Pic::create_flat_image(const std::function<void()>& between) {
  // Canvas pixel (0, 0) lies at (1, 1), which leaves one frame pixel at the left and top and two
  // at the right and bottom.
  int w = width + 3, h = height + 3;
  auto image = std::make_unique<c_dib24>();
  if (!image->create(w, h)) throw kv_bad_alloc();
  // The frame alone: the rest stays untouched memory until the tiles are
  // composed (compose_unwritten).
  draw_flat_frame(*image, between);
  // All new images exist before an old one is deleted, so an exception here, also one from
  // between, leaves the picture's current images in place.
  auto half = std::make_unique<c_dib_cache>(this, width, height, 2, between);
  auto quarter = std::make_unique<c_dib_cache>(this, width, height, 4, between);
  auto eighth = std::make_unique<c_dib_cache>(this, width, height, 8, between);

  delete flat_image;
  flat_image = image.release();
  delete reduced_2;
  delete reduced_4;
  delete reduced_8;
  reduced_2 = half.release();
  reduced_4 = quarter.release();
  reduced_8 = eighth.release();
  // The new images hold no composed pixels, so every tile goes back to unwritten and the counter
  // must match the table.
  if (tiles_info) {
    for (int i = 0; i < tiles_info->count; i++) {
      tiles_info->records[i].written = 0;
      tiles_info->records[i].filled_levels = 0;
    }
    unwritten_tiles = tiles_info->count;
  }
}

void Pic::check_size(int w, int h) {
  if (w != width || h != height) throw_error();
  if (tile_cols != (w + 63) / 64 || tile_rows != (h + 63) / 64) throw_error();
  if (!tiles_info || tiles_info->columns != tile_cols || tiles_info->rows != tile_rows)
    throw_error();
  // The null test comes first in each condition, so a missing part throws instead of being read.
  if (!flat_image || flat_image->width != w + 3 || flat_image->height != h + 3) throw_error();
  if (!reduced_2 || !reduced_4 || !reduced_8 || !paper || !layers) throw_error();
  reduced_2->check_size(w, h);
  reduced_4->check_size(w, h);
  reduced_8->check_size(w, h);
  paper->check_size(w, h);
  layers->check_sizes(w, h);
}

UndoData* Pic::pop_undo() {
  if (undo_stack.empty()) return nullptr;
  UndoData* top = undo_stack.back();
  undo_stack.pop_back();
  return top;
}

// Drops the 16.16 fraction: 39321600 / 65536 = 600.
int Pic::get_dpi() { return h_res / 65536; }

Rgb Pic::get_flat_pixel(int x, int y) {
  // The pixel's tile as the layers are now: a script's or a fill's read may
  // come before any redraw after an edit.
  if (contains_point(x, y)) {
    const c_pic_tile_info& info = tiles_info->at(x / 64, y / 64);
    if (info.dirty || !info.written) compose_up_to_date(x, y, x + 1, y + 1);
  }
  const unsigned char* p = flat_image->get_ptr(x + 1, y + 1);
  // The image stores its bytes as blue, green, red.
  return Rgb(p[2], p[1], p[0]);
}

Layer* Pic::get_sub_current_layer() {
  // A sub layer that has left the list reads as null.
  if (!sub_layer || layers->layers.index_of(sub_layer) < 0) return nullptr;
  return sub_layer;
}

int Pic::get_layer_count() { return layers->layers.size(); }

Layer* Pic::get_layer(int index) { return layers->layers[index]; }

int Pic::index_of_layer(Layer* layer) { return layers->layers.index_of(layer); }

Layer* Pic::pick_layer(int x, int y, int threshold) {
  return layers->pick_layer(x, y, threshold);
}

Layer* Pic::pick_visible_layer(int x, int y, int threshold) {
  return layers->pick_visible_layer(x, y, threshold);
}

c_pic_tile_info* Pic::get_tile_info(int col, int row) {
  return &tiles_info->at(col, row);
}

int Pic::get_tile_counter(int col, int row) { return get_tile_info(col, row)->composite_counter; }

c_bitmap_shift<unsigned char>* Pic::get_selection_mask() { return paper->mask; }

CLayer* Pic::get_current_clayer() { return current_layer; }

// A CLayer that is no Layer is looked up as null.
int Pic::index_of_clayer(CLayer* layer) { return index_of_layer(dynamic_cast<Layer*>(layer)); }

CLayer* Pic::get_sub_current_clayer() { return get_sub_current_layer(); }

CLayer* Pic::get_clayer(int index) { return get_layer(index); }

void Pic::timed_paper_pass() {
  uint32_t start = timeGetTime();
  paper->free_bitmap();
  // Unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFFF0 to 0x10
  // gives 32.
  dputs_int(int(timeGetTime() - start));
}

void Pic::timed_paper_pass_flat() {
  uint32_t start = timeGetTime();
  // One missing image is enough to replace all four, which also marks every tile unwritten.
  if (!flat_image || !reduced_2 || !reduced_4 || !reduced_8) create_flat_image();
  paper->ensure_bitmap();
  dputs_int(int(timeGetTime() - start));
}

}  // namespace paint
