// Layer pixels for the free transform's tests: every byte of a layer inside
// the canvas for exact compares (and the fixture's pixel writer).
#pragma once

#include <cstdint>
#include <vector>

#include "../picture/picture_fixture.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"

namespace kvtest {

using paint::put_layer_pixel;

// Row by row, pixel_bytes a pixel; a tile without a block reads as zeros.
inline std::vector<uint8_t> layer_bytes(paint::Pic& pic, paint::Layer* layer) {
  using namespace paint;
  std::vector<uint8_t> out;
  for (int y = 0; y < pic.height; y++)
    for (int x = 0; x < pic.width; x++) {
      const t_tile<64, pixel_bytes>* tile = layer->get_tile(x / 64, y / 64);
      if (!tile->data) {
        out.insert(out.end(), pixel_bytes, 0);
        continue;
      }
      t_tile_r<64, pixel_bytes> view(tile);
      const uint8_t* p = view.data + ((y % 64) * 64 + x % 64) * pixel_bytes;
      out.insert(out.end(), p, p + pixel_bytes);
    }
  return out;
}

}  // namespace kvtest
