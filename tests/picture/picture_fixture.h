// A process's services for picture tests, and small helpers that paint
// pixels into layers the way the picture's own operations would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/services.h"
#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/layer_list.h"
#include "picture/layer_mask.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_view.h"

namespace paint {

// Writes one pixel of a layer's raster, giving its tile a cleared block first.
// A grey pixel takes the blue component.
inline void put_layer_pixel(Layer* layer, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  t_tile<64, pixel_bytes>* tile = layer->get_tile(x / 64, y / 64);
  if (!tile->data) {
    get_tile_mgr()->alloc_tile(tile);
    fill_tile(tile, 0, 0, 0, 0);
  }
  t_tile_w<64, pixel_bytes> view(tile);
  uint8_t* p = view.data + ((y % 64) * 64 + x % 64) * pixel_bytes;
  pixel_format::put_colour(p, r, g, b);
  p[pixel_format::alpha] = a;
}

class PictureTest : public ::testing::Test {
protected:
  PictureTest() {
    add_raster_services(services);
    flags = services.add(std::make_unique<c_mode_flags>());
  }

  std::unique_ptr<Pic> new_pic(int w, int h) {
    return std::make_unique<Pic>(get_tile_mgr(), w, h);
  }

  // Appends a named layer on top of the stack.
  Layer* add_layer(Pic& pic, const std::string& name) {
    Layer* layer = pic.layers->new_layer(pic.get_layer_count());
    layer->name = name;
    return layer;
  }

  static void put_pixel(Layer* layer, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    put_layer_pixel(layer, x, y, r, g, b, a);
  }

  static void put_mask_value(Layer* layer, int x, int y, uint8_t value) {
    if (!layer->mask) layer->mask = new LayerMask(layer);
    t_tile<64, 1>* tile = layer->mask->tiles->tile_at(x / 64, y / 64);
    if (!tile->data) {
      get_sc_tile_mgr()->alloc_tile(tile);
      fill_mask_tile(tile, layer->mask->fill_value);
    }
    t_tile_w<64, 1> view(tile);
    view.data[(y % 64) * 64 + x % 64] = value;
  }

  c_services services;
  c_mode_flags* flags = nullptr;
};

}  // namespace paint
