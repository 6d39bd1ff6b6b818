// Helpers for undo tests: pixel edits that save the tiles they replace in a
// paint record the way the picture's operations do (the first touch of a tile
// moves its block into the record and the layer continues on a copy), and
// snapshots of a picture's pixels for comparing states.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "picture/pic_listener.h"
#include "picture/tile_exchange.h"
#include "picture/undo_paint_data.h"
#include "picture/undo_settings.h"
#include "picture_fixture.h"

namespace paint {

// A rectangle painted in one colour, into the layer's pixels or its mask.
struct rect_edit {
  int layer;  // index in the layer list
  int x, y, w, h;
  uint8_t r, g, b, a;
  bool mask = false;  // the mask takes a as its value
};

class UndoTest : public PictureTest {
protected:
  UndoTest() { settings = services.add(std::make_unique<c_undo_settings>()); }

  // Paints the edit straight into the layers, as a replay without history.
  static void paint(Pic& pic, const rect_edit& e) {
    Layer* layer = pic.get_layer(e.layer);
    for (int y = e.y; y < e.y + e.h; y++)
      for (int x = e.x; x < e.x + e.w; x++) {
        if (e.mask)
          put_mask_value(layer, x, y, e.a);
        else
          put_pixel(layer, x, y, e.r, e.g, e.b, e.a);
      }
  }

  // The record of the edit: every touched tile saved once, before painting.
  static std::unique_ptr<UndoPaintData> save_tiles(Pic& pic, const rect_edit& e) {
    Layer* layer = pic.get_layer(e.layer);
    auto record = std::make_unique<UndoPaintData>(pic.tile_mgr, pic.tile_cols, pic.tile_rows, layer);
    for (int row = e.y / 64; row <= (e.y + e.h - 1) / 64; row++)
      for (int col = e.x / 64; col <= (e.x + e.w - 1) / 64; col++) {
        if (e.mask) {
          if (!layer->mask) layer->mask = new LayerMask(layer);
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
          t_tile<64, 4>* tile = layer->get_tile(col, row);
          t_tile<64, 4>* saved = record->tiles->tile_at(col, row);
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

  // The edit as a user would make it: saved tiles, painted pixels, one push.
  static void edit(Pic& pic, const rect_edit& e) {
    auto record = save_tiles(pic, e);
    paint(pic, e);
    pic.push_undo(record.release());
  }

  // Every layer's pixels (R, G, B, A of every canvas pixel) and mask values.
  static std::vector<uint8_t> snapshot(Pic& pic) {
    std::vector<uint8_t> out;
    for (int i = 0; i < pic.get_layer_count(); i++) {
      Layer* layer = pic.get_layer(i);
      for (int y = 0; y < pic.height; y++)
        for (int x = 0; x < pic.width; x++) {
          unsigned char px[4];
          layer->get_pixel(px, x, y);
          out.insert(out.end(), px, px + 4);
          out.push_back(uint8_t(layer->mask_value_at(x, y)));
        }
    }
    return out;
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
