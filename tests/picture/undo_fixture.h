// Helpers for undo tests: pixel edits that save the tiles they replace in a
// paint record the way the picture's operations do (the first touch of a tile
// moves its block into the record and the layer continues on a copy), and
// snapshots of a picture's pixels for comparing states.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "picture/ports/pic_listener.h"
#include "raster/bitmap/bitmap_shift.h"
#include "picture/undo/tile_exchange.h"
#include "picture/undo/undo_paint_data.h"
#include "picture/undo/undo_settings.h"
#include "picture_fixture.h"

namespace paint {

// A rectangle painted in one colour, into the layer's pixels or its mask.
struct rect_edit {
  int layer;  // index in the layer list
  int x, y, w, h;
  uint8_t r, g, b, a;
  bool mask = false;       // the layer's mask (it must have one) takes a as its value
  bool selection = false;  // the selection takes a as its value (layer unused)
};

class UndoTest : public PictureTest {
protected:
  UndoTest() { settings = services.add(std::make_unique<c_undo_settings>()); }

  // Gives the layer an empty mask (the fill value 255 throughout), as a
  // picture read from a file may have: for the state a test starts from. An
  // edit never makes a mask here, since the history cannot take a mask back.
  static void add_mask(Layer* layer) {
    if (!layer->mask) layer->mask = new LayerMask(layer);
  }

  // Paints the edit straight into the layers, as a replay without history:
  // tile by tile, a tile without a block first cleared (the mask's to its fill
  // value), and each tile marked changed as the picture's own edits mark
  // theirs (else the work surface keeps what it loaded before, and the next
  // paint operation merges that back).
  static void paint(Pic& pic, const rect_edit& e) {
    if (e.selection) {
      c_bitmap_shift<unsigned char>* selection = pic.get_selection_mask();
      for (int y = e.y; y < e.y + e.h; y++) std::memset(selection->row(y) + e.x, e.a, size_t(e.w));
      pic.has_selection = 1;
      return;
    }
    Layer* layer = pic.get_layer(e.layer);
    if (e.mask && !layer->mask) {
      ADD_FAILURE() << "a mask edit of a layer without a mask";
      return;
    }
    const int x1 = std::min(e.x + e.w, pic.width), y1 = std::min(e.y + e.h, pic.height);
    for (int row = e.y / 64; row <= (y1 - 1) / 64; row++)
      for (int col = e.x / 64; col <= (x1 - 1) / 64; col++) {
        const int tx0 = std::max(e.x, col * 64) - col * 64, tx1 = std::min(x1, col * 64 + 64) - col * 64;
        const int ty0 = std::max(e.y, row * 64) - row * 64, ty1 = std::min(y1, row * 64 + 64) - row * 64;
        if (e.mask) {
          t_tile<64, 1>* tile = layer->mask->tiles->tile_at(col, row);
          if (!tile->data) {
            pic.mask_tile_mgr->alloc_tile(tile);
            fill_mask_tile(tile, layer->mask->fill_value);
          }
          t_tile_w<64, 1> view(tile);
          for (int y = ty0; y < ty1; y++)
            for (int x = tx0; x < tx1; x++) view.data[y * 64 + x] = e.a;
        } else {
          t_tile<64, pixel_bytes>* tile = layer->get_tile(col, row);
          if (!tile->data) {
            tile->kind = tile_kind_full;
            pic.tile_mgr->alloc_tile(tile);
            fill_tile(tile, 0, 0, 0, 0);
          }
          t_tile_w<64, pixel_bytes> view(tile);
          const uint8_t bgra[4] = {e.b, e.g, e.r, e.a};  // a grey pixel keeps B
          for (int y = ty0; y < ty1; y++)
            for (int x = tx0; x < tx1; x++) pixel_format::from_bgra(view.data + (y * 64 + x) * pixel_bytes, bgra);
        }
        pic.mark_layer_tile(layer, col, row);
      }
  }

  // The record of the edit: every touched tile saved once, before painting.
  static std::unique_ptr<UndoPaintData> save_tiles(Pic& pic, const rect_edit& e) {
    Layer* layer = pic.get_layer(e.layer);
    auto record = std::make_unique<UndoPaintData>(pic.tile_mgr, pic.tile_cols, pic.tile_rows, layer);
    if (e.mask && !layer->mask) {
      ADD_FAILURE() << "a mask edit of a layer without a mask";
      return record;
    }
    for (int row = e.y / 64; row <= (e.y + e.h - 1) / 64; row++)
      for (int col = e.x / 64; col <= (e.x + e.w - 1) / 64; col++) {
        if (e.mask) {
          record->ensure_mask_grid(pic.mask_tile_mgr);
          t_tile<64, 1>* tile = layer->mask->tiles->tile_at(col, row);
          t_tile<64, 1>* saved = record->mask_tiles->tile_at(col, row);
          exchange_tiles(tile, saved);
          record->mask_props->set(col, row, 1);
          if (saved->data) {
            pic.mask_tile_mgr->alloc_tile(tile);
            copy_mask_tile(tile, saved);
          }
        } else {
          t_tile<64, pixel_bytes>* tile = layer->get_tile(col, row);
          t_tile<64, pixel_bytes>* saved = record->tiles->tile_at(col, row);
          exchange_tiles(tile, saved);
          record->props->set(col, row, 1);
          if (saved->data) {
            tile->kind = tile_kind_full;
            pic.tile_mgr->alloc_tile(tile);
            copy_tile(tile, saved);
          }
        }
      }
    return record;
  }

  // The record of a selection edit: every touched block of the selection
  // copied once, before the change.
  static std::unique_ptr<UndoSelectData> save_selection(Pic& pic, const rect_edit& e) {
    auto record = std::make_unique<UndoSelectData>(pic.mask_tile_mgr, pic.tile_cols,
                                                   pic.tile_rows, pic.has_selection);
    c_bitmap_shift<unsigned char>* selection = pic.get_selection_mask();
    for (int row = e.y / 64; row <= (e.y + e.h - 1) / 64; row++)
      for (int col = e.x / 64; col <= (e.x + e.w - 1) / 64; col++) {
        t_tile<64, 1>* tile = record->tiles->tile_at(col, row);
        pic.mask_tile_mgr->alloc_tile(tile);
        for (int y = 0; y < 64; y++)
          std::memcpy(tile->data + y * 64, selection->row(row * 64 + y) + col * 64, 64);
        record->props->set(col, row, 1);
      }
    return record;
  }

  // The edit as a user would make it: saved tiles, painted pixels, one push.
  static void edit(Pic& pic, const rect_edit& e) {
    std::unique_ptr<UndoData> record;
    if (e.selection)
      record = save_selection(pic, e);
    else
      record = save_tiles(pic, e);
    paint(pic, e);
    pic.push_undo(record.release());
  }

  // Every layer's opacity, pixels (B, G, R, A, canvas rows top down; a pixel
  // of alpha 0 as four zeros, as a tile without a block reads), whether it has
  // a mask and then the mask values (the fill value where the mask has no
  // block, 255 without a mask); last the selection and the selection-present
  // flag. A folder's pixels are left out: they are the compositor's cache of
  // its contents. A mask of 255s is not the same as none: selecting from the
  // mask, say, tells them apart.
  static std::vector<uint8_t> snapshot(Pic& pic) {
    std::vector<uint8_t> out;
    snapshot_into(pic, out);
    return out;
  }

  // The same into a buffer a caller keeps, so that taking many snapshots
  // allocates nothing once the buffer has grown.
  static void snapshot_into(Pic& pic, std::vector<uint8_t>& out) {
    const size_t area = size_t(pic.width) * size_t(pic.height);
    out.clear();
    for (int i = 0; i < pic.get_layer_count(); i++) {
      Layer* layer = pic.get_layer(i);
      out.push_back(layer->opacity);
      out.push_back(layer->mask != nullptr);
      const size_t base = out.size();
      out.resize(base + area * 5, 0);
      uint8_t* pixels = out.data() + base;
      uint8_t* mask = pixels + area * 4;
      std::fill(mask, mask + area, layer->mask ? layer->mask->fill_value : 255);
      for (int row = 0; row < pic.tile_rows; row++)
        for (int col = 0; col < pic.tile_cols; col++) {
          const int w = std::min(64, pic.width - col * 64), h = std::min(64, pic.height - row * 64);
          t_tile_r<64, pixel_bytes> view(layer->get_tile(col, row));
          if (view.data && !layer->is_folder() && !layer->is_folder_end())
            for (int y = 0; y < h; y++)
              for (int x = 0; x < w; x++) {
                uint8_t p[4];
                pixel_format::to_bgra(p, view.data + (y * 64 + x) * pixel_bytes);
                if (p[3]) std::copy(p, p + 4, pixels + ((row * 64 + y) * size_t(pic.width) + col * 64 + x) * 4);
              }
          if (!layer->mask) continue;
          t_tile_r<64, 1> mview(layer->mask->tiles->tile_at(col, row));
          if (mview.data)
            for (int y = 0; y < h; y++)
              for (int x = 0; x < w; x++)
                mask[(row * 64 + y) * size_t(pic.width) + col * 64 + x] = mview.data[y * 64 + x];
        }
    }
    // Then the selection and its flag.
    c_bitmap_shift<unsigned char>* selection = pic.get_selection_mask();
    for (int y = 0; y < pic.height; y++)
      out.insert(out.end(), selection->row(y), selection->row(y) + pic.width);
    out.push_back(pic.has_selection);
  }

  c_undo_settings* settings = nullptr;
};

// Writes every notification it receives into a shared log.
class logging_listener : public PicListener {
public:
  logging_listener(std::string name, std::vector<std::string>* log)
      : PicListener(std::move(name)), log(log) {}
  void undo_pushed() override { log->push_back(name + ":undo_pushed"); }
  void layer_changed(Layer*, int bits) override {
    log->push_back(name + ":layer_changed " + std::to_string(bits));
  }
  std::vector<std::string>* log;
};

}  // namespace paint
