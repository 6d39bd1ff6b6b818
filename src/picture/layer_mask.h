// A layer mask: one byte a pixel that scales the layer's alpha when the layer
// is composited. A tile without pixels counts as fill_value throughout.
#pragma once

#include <cstdint>

#include "raster/tiles/tiles.h"

namespace paint {

class Layer;
class c_dib24;

class LayerMask {
public:
  // An empty grid of the picture's tiles on its one-channel tile manager;
  // throws "error" without a layer or when the layer has no picture.
  explicit LayerMask(Layer* layer);
  LayerMask(const LayerMask&) = delete;
  LayerMask& operator=(const LayerMask&) = delete;
  virtual ~LayerMask();

  // The preview bitmap's size, as Layer::ensure_preview (compose/layer_previews.cpp).
  void ensure_preview();
  void make_preview();

  uint8_t fill_value = 255;  // 255 shows the layer fully
  ScTiles* tiles = nullptr;  // owned
  Layer* layer = nullptr;
  c_dib24* preview = nullptr;  // owned
  int32_t preview_version = -1;
  int32_t preview_level = 0;
  int32_t preview_scale = 0;
};

}  // namespace paint
