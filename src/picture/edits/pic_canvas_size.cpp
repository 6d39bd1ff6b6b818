// Canvas size: four margins grow or cut the canvas, and every raster of the
// canvas's size follows — layers and their masks, channels, the selection, the
// work surface, the per-tile table, the flattened image and its reduced
// copies. Only tiles move: grids of the other size are built by pasting whole
// tiles, and undo gives back the tiles that were cut by exchanging blocks.
//
// The tiles along the right and bottom edges hold pixels past the canvas (a
// cut leaves there what it took off, and whole-block edits such as select
// all write them). They are no part of the picture: what a larger canvas
// shows beyond the old edge is always the empty value, never what those
// pixels held, or a cut taken back and a later growth would show something
// else than the same growth without them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "base/dib/dib.h"
#include "picture/undo/canvas_size_records.h"
#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/layer_list.h"
#include "picture/layer_mask.h"
#include "picture/layer_node.h"
#include "picture/layer_tiles_info.h"
#include "picture/pic.h"
#include "picture/ports/pic_listener.h"
#include "picture/undo/tile_exchange.h"
#include "platform/core/errors.h"
#include "raster/tiles/alpha_channel.h"
#include "raster/bitmap/bitmap_shift.h"
#include "picture/dib_cache.h"
#include "raster/surface/paper.h"
#include "raster/tiles/tile_paste.h"
#include "raster/tiles/tile_view.h"

namespace paint {

UndoCanvasSize::c_layer_data::~c_layer_data() {
  delete cut_tiles;
  delete cut_mask_tiles;
  delete new_tiles;
  delete new_mask_tiles;
  delete new_tiles_info;
}

UndoCanvasSize::~UndoCanvasSize() {
  for (int i = 0; i < layer_data.size(); i++) delete layer_data[i];
  delete saved_selection;
  for (int i = 0; i < saved_channel_tiles.size(); i++) delete saved_channel_tiles[i];
}

namespace {

// The picture-wide parts of the other size, built before anything changes;
// after the exchange it holds the old ones, which its destructor deletes.
struct c_canvas_size_temp {
  c_canvas_size_temp(Pic* picture, int w, int h) : picture(picture), width(w), height(h) {
    paper = std::make_unique<c_paper>(picture, w, h);
    flat_image = std::make_unique<c_dib24>();
    if (!flat_image->create(w + 3, h + 3)) throw kv_bad_alloc();
    draw_flat_frame(*flat_image);  // the tiles' first compositions write the rest
    reduced_2 = std::make_unique<c_dib_cache>(picture, w, h, 2);
    reduced_4 = std::make_unique<c_dib_cache>(picture, w, h, 4);
    reduced_8 = std::make_unique<c_dib_cache>(picture, w, h, 8);
    tiles_info = std::make_unique<PicTilesInfo>((w + 63) / 64, (h + 63) / 64);
  }

  // The picture takes the new parts and its size; this object the old ones.
  void exchange() {
    picture->width = width;
    picture->height = height;
    picture->tile_cols = (width + 63) / 64;
    picture->tile_rows = (height + 63) / 64;
    swap_owned(picture->paper, paper);
    swap_owned(picture->tiles_info, tiles_info);
    swap_owned(picture->flat_image, flat_image);
    swap_owned(picture->reduced_2, reduced_2);
    swap_owned(picture->reduced_4, reduced_4);
    swap_owned(picture->reduced_8, reduced_8);
    picture->unwritten_tiles = picture->tiles_info->count;
  }

  template <class T>
  static void swap_owned(T*& field, std::unique_ptr<T>& held) {
    T* old = field;
    field = held.release();
    held.reset(old);
  }

  Pic* picture;
  std::unique_ptr<c_paper> paper;
  std::unique_ptr<c_dib24> flat_image;
  std::unique_ptr<c_dib_cache> reduced_2, reduced_4, reduced_8;
  std::unique_ptr<PicTilesInfo> tiles_info;
  int width, height;
};

// The layer's packed kind and colour for Tiles::set_constant_color.
int32_t packed_kind(const Layer* layer) {
  return int32_t(uint32_t(layer->pixel_kind) | uint32_t(layer->kind_color[0]) << 8 |
                 uint32_t(layer->kind_color[1]) << 16 | uint32_t(layer->kind_color[2]) << 24);
}

// The pixels of the grid's blocks at x >= x_end or y >= y_end become fill
// (bytes, one per channel).
template <int BPP>
void clear_beyond(t_tiles<64, BPP>& grid, int x_end, int y_end, unsigned char fill) {
  x_end = std::max(x_end, 0);
  y_end = std::max(y_end, 0);
  for (int row = 0; row < grid.rows; row++)
    for (int col = 0; col < grid.columns; col++) {
      const int x0 = std::clamp(x_end - 64 * col, 0, 64), y0 = std::clamp(y_end - 64 * row, 0, 64);
      if (x0 == 64 && y0 == 64) continue;
      t_tile<64, BPP>* tile = grid.tile_at(col, row);
      if (!tile->data) continue;
      t_tile_w<64, BPP> view(tile);
      if (!view.data) continue;
      for (int y = 0; y < 64; y++) {
        const int from = y < y0 ? x0 : 0;
        if (from < 64) std::memset(view.data + (y * 64 + from) * BPP, fill, size_t(64 - from) * BPP);
      }
    }
}

// Every tile of the grid pasted into a new grid of columns × rows at pixel
// (64 × column + dx, 64 × row + dy); what lay beyond the grid's canvas of
// width × height comes out empty.
std::unique_ptr<Tiles> shifted_tiles(TileMgr* mgr, const Tiles& from, int width, int height, int columns, int rows,
                                     int dx, int dy, int32_t kind) {
  auto to = std::make_unique<Tiles>(mgr, columns, rows);
  to->set_constant_color(kind);
  for (int row = 0; row < from.rows; row++)
    for (int col = 0; col < from.columns; col++)
      paste_tile(*to, from.tile_at(col, row), 64 * col + dx, 64 * row + dy);
  clear_beyond(*to, width + dx, height + dy, 0);
  return to;
}

std::unique_ptr<ScTiles> shifted_mask_tiles(ScTileMgr* mgr, const ScTiles& from, int width, int height, int columns,
                                            int rows, int dx, int dy, unsigned char fill) {
  auto to = std::make_unique<ScTiles>(mgr, columns, rows);
  for (int row = 0; row < from.rows; row++)
    for (int col = 0; col < from.columns; col++)
      paste_tile(*to, from.tile_at(col, row), 64 * col + dx, 64 * row + dy, fill);
  clear_beyond(*to, width + dx, height + dy, fill);
  return to;
}

// The canvas part (width × height) of the source window copied into the
// target window (a new one, all 0) with its corner at (dx, dy), clipped to
// both.
void paste_window(c_bitmap_shift<unsigned char>& to, const c_bitmap_shift<unsigned char>& from, int width,
                  int height, int dx, int dy) {
  const int sx = dx < 0 ? -dx : 0, sy = dy < 0 ? -dy : 0;
  const int tx = dx < 0 ? 0 : dx, ty = dy < 0 ? 0 : dy;
  const int w = std::min(width, from.width) - sx, h = std::min(height, from.height) - sy;
  const int cw = std::min(w, to.width - tx), ch = std::min(h, to.height - ty);
  if (cw <= 0) return;
  for (int y = 0; y < ch; y++) std::memcpy(to.row(ty + y) + tx, from.row(sy + y) + sx, size_t(cw));
}

// The layer takes the grids the record built for it.
void install(UndoCanvasSize::c_layer_data& d) {
  Layer* layer = d.layer;
  delete layer->image->tiles;
  layer->image->tiles = d.new_tiles;
  d.new_tiles = nullptr;
  delete layer->tiles_info;
  layer->tiles_info = d.new_tiles_info;
  d.new_tiles_info = nullptr;
  if (layer->mask && d.new_mask_tiles) {
    delete layer->mask->tiles;
    layer->mask->tiles = d.new_mask_tiles;
    d.new_mask_tiles = nullptr;
  }
}

// Drops the composition tree and rebuilds it for the new size, checks every
// size and queues the whole picture for recomposition.
void finish_resize(Pic& p, int w, int h) {
  delete p.root;
  p.root = nullptr;
  for (int i = 0; i < p.get_layer_count(); i++) {
    Layer* layer = p.get_layer(i);
    layer->node = nullptr;
  }
  p.rebuild_layer_tree();
  p.check_size(w, h);
  // The selection was pasted into the new mask, or an old one came back.
  p.paper->mask_changed_all();
  for (int row = 0; row < p.tile_rows; row++)
    for (int col = 0; col < p.tile_cols; col++) p.mark_layer_tile(nullptr, col, row);
}

}  // namespace

bool Pic::add_margins(int left, int top, int right, int bottom) {
  if (left == 0 && top == 0 && right == 0 && bottom == 0) return false;
  const int64_t l = left, t = top, r = right, b = bottom;
  if (-l >= width || -r >= width || -t >= height || -b >= height) return false;
  if (-l - r >= width || -t - b >= height) return false;
  const int64_t w = width + l + r, h = height + t + b;
  if (w < min_canvas_side || w > max_canvas_side || h < min_canvas_side || h > max_canvas_side) return false;
  push_undo(resize_canvas(left, top, right, bottom));
  if (width != w || height != h) throw_error();
  return true;
}

UndoCanvasSize* Pic::resize_canvas(int left, int top, int right, int bottom) {
  finish_pending();
  const int w0 = width, h0 = height;
  const int w1 = width + left + right, h1 = height + top + bottom;
  if (w1 < min_canvas_side || h1 < min_canvas_side) throw_error();
  const int c1 = (w1 + 63) / 64, r1 = (h1 + 63) / 64;
  auto record = std::make_unique<UndoCanvasSize>(left, top, right, bottom);

  auto is_cut = [&](int col, int row) {
    return (left < 0 && 64 * col < -left) || (right < 0 && w0 + right < 64 * col + 64) ||
           (top < 0 && 64 * row < -top) || (bottom < 0 && h0 + bottom < 64 * row + 64);
  };
  for (int i = 0; i < get_layer_count(); i++) {
    Layer* layer = get_layer(i);
    auto data = std::make_unique<UndoCanvasSize::c_layer_data>(layer);
    const Tiles& tiles = *layer->image->tiles;
    data->cut_tiles = new Tiles(tile_mgr, tiles.columns, tiles.rows);
    if (layer->mask) data->cut_mask_tiles = new ScTiles(mask_tile_mgr, tiles.columns, tiles.rows);
    for (int row = 0; row < tiles.rows; row++)
      for (int col = 0; col < tiles.columns; col++) {
        if (!is_cut(col, row)) continue;
        const t_tile<64, pixel_bytes>* tile = tiles.tile_at(col, row);
        if (tile->data) clone_tile(tile_mgr, data->cut_tiles->tile_at(col, row), tile);
        if (!layer->mask) continue;
        const t_tile<64, 1>* mask_tile = layer->mask->tiles->tile_at(col, row);
        if (mask_tile->data) clone_mask_tile(mask_tile_mgr, data->cut_mask_tiles->tile_at(col, row), mask_tile);
      }
    data->new_tiles = shifted_tiles(tile_mgr, tiles, w0, h0, c1, r1, left, top, packed_kind(layer)).release();
    if (layer->mask)
      data->new_mask_tiles = shifted_mask_tiles(mask_tile_mgr, *layer->mask->tiles, w0, h0, c1, r1, left, top,
                                                layer->mask->fill_value)
                                 .release();
    data->new_tiles_info = new LayerTilesInfo(c1, r1);
    record->layer_data.push_back(data.release());
  }

  c_canvas_size_temp staging(this, w1, h1);
  std::vector<std::unique_ptr<ScTiles>> channel_grids;
  for (int i = 0; i < channels.size(); i++)
    channel_grids.push_back(shifted_mask_tiles(mask_tile_mgr, *channels[i]->tiles, w0, h0, c1, r1, left, top, 0));

  for_each_listener([&](PicListener* l) { l->canvas_resizing(this, w1, h1); });
  paste_window(*staging.paper->mask, *paper->mask, w0, h0, left, top);
  if (left < 0 || top < 0 || right < 0 || bottom < 0) {
    record->saved_selection = paper->mask;
    paper->mask = nullptr;
  }
  staging.exchange();
  for (int i = 0; i < record->layer_data.size(); i++) install(*record->layer_data[i]);
  for (int i = 0; i < channels.size(); i++) {
    record->saved_channel_tiles.push_back(channels[i]->tiles.release());
    channels[i]->tiles = std::move(channel_grids[size_t(i)]);
  }
  for_each_listener([&](PicListener* l) { l->canvas_resized(this); });

  finish_resize(*this, w1, h1);
  return record.release();
}

RedoCanvasSize* Pic::undo_canvas_size(UndoCanvasSize* record) {
  if (floating || !record) throw_error();
  const int left = record->left, top = record->top, right = record->right, bottom = record->bottom;
  const int w0 = width - left - right, h0 = height - top - bottom;
  if (w0 < min_canvas_side || h0 < min_canvas_side) throw_error();
  if (record->saved_channel_tiles.size() != channels.size()) throw_error();
  const int c0 = (w0 + 63) / 64, r0 = (h0 + 63) / 64;
  auto redo = std::make_unique<RedoCanvasSize>(left, right, top, bottom);

  for (int i = 0; i < record->layer_data.size(); i++) {
    UndoCanvasSize::c_layer_data& d = *record->layer_data[i];
    Layer* layer = d.layer;
    auto tiles = shifted_tiles(tile_mgr, *layer->image->tiles, width, height, c0, r0, -left, -top, packed_kind(layer));
    if (!d.cut_tiles || tiles->columns != d.cut_tiles->columns || tiles->rows != d.cut_tiles->rows) throw_error();
    for (int row = 0; row < r0; row++)
      for (int col = 0; col < c0; col++) {
        t_tile<64, pixel_bytes>* cut = d.cut_tiles->tile_at(col, row);
        if (cut->data) exchange_tiles(cut, tiles->tile_at(col, row));
      }
    delete d.new_tiles;
    d.new_tiles = tiles.release();
    if (layer->mask) {
      auto mask_tiles = shifted_mask_tiles(mask_tile_mgr, *layer->mask->tiles, width, height, c0, r0, -left, -top,
                                           layer->mask->fill_value);
      if (d.cut_mask_tiles)
        for (int row = 0; row < r0; row++)
          for (int col = 0; col < c0; col++) {
            t_tile<64, 1>* cut = d.cut_mask_tiles->tile_at(col, row);
            if (cut && cut->data) exchange_tiles(cut, mask_tiles->tile_at(col, row));
          }
      delete d.new_mask_tiles;
      d.new_mask_tiles = mask_tiles.release();
    }
    delete d.new_tiles_info;
    d.new_tiles_info = new LayerTilesInfo(c0, r0);
  }

  c_canvas_size_temp staging(this, w0, h0);
  for_each_listener([&](PicListener* l) { l->canvas_resizing(this, w0, h0); });
  if (record->saved_selection) {
    // The selection as it was before the cut comes back whole.
    std::swap(staging.paper->mask, record->saved_selection);
  } else {
    paste_window(*staging.paper->mask, *paper->mask, width, height, -left, -top);
  }
  staging.exchange();
  for (int i = 0; i < record->layer_data.size(); i++) install(*record->layer_data[i]);
  for (int i = 0; i < channels.size(); i++) {
    channels[i]->tiles.reset(record->saved_channel_tiles[i]);
  }
  record->saved_channel_tiles.resize(0);
  for_each_listener([&](PicListener* l) { l->canvas_resized(this); });

  finish_resize(*this, w0, h0);
  return redo.release();
}

}  // namespace paint
