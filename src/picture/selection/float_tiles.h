// The tile steps of lifting the selected pixels out of a layer and of dropping
// them back, shared by the picture's floating selection (pic_clipboard.cpp)
// and the drop worked out beside the picture for a file written while a
// selection floats (dropped_float.h), which must leave the same tiles.
//
// Per pixel, a the layer's alpha and m the selection byte (B, G, R unchanged):
//   lifted alpha = m × a div 255, remaining alpha = a × (255 − m) div 255
#pragma once

#include <algorithm>
#include <cstdint>

#include "base/ptrvector.h"
#include "picture/image_object.h"
#include "picture/pic.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/pixel_format.h"
#include "raster/surface/paper.h"
#include "raster/tiles/tile.h"
#include "raster/tiles/tile_mgr.h"

namespace paint {

class Layer;

// Calls f(pixel, mask byte) for every pixel of the tile's 64 × 64 block.
// Mask bytes past the canvas's edge count as 0: the tiles along the right and
// bottom edges hold pixels there (what a cut took off, say) that are no part
// of the picture, so nothing copies or lifts them.
template <class F>
void for_each_masked_pixel(const Pic& p, int col, int row, uint8_t* pixels, F f) {
  const c_bitmap_shift<unsigned char>* mask = p.paper->mask;
  const int w = std::min(int(p.width), int(mask->width)), h = std::min(int(p.height), int(mask->height));
  for (int y = 0; y < 64; y++) {
    const int my = row * 64 + y;
    for (int x = 0; x < 64; x++) {
      const int mx = col * 64 + x;
      const int m = mx < w && my < h ? mask->at(mx, my) : 0;
      f(pixels + (y * 64 + x) * pixel_bytes, m);
    }
  }
}

// The tile's pixels past the canvas's edge become empty (see above).
void clear_tile_past_canvas(const Pic& p, t_tile<64, pixel_bytes>* tile, int col, int row);

// The lifted tile (without a block) gets the layer tile's kind, colour and a
// block holding the selected part of every pixel; the layer tile keeps the
// rest. The layer tile must have a block.
void split_selected_tile(const Pic& p, t_tile<64, pixel_bytes>* tile, t_tile<64, pixel_bytes>* lifted, int col,
                         int row);

// The drop of the object into the layer tile `under` at (col, row): where the
// object covers the tile, it is composed over under's pixels into a scratch
// tile of under's kind and colour (a drop into a one-bit or eight-bit layer
// leaves a tile of that layer's kind), and put(scratch) exchanges that into
// its place. Whatever block the scratch holds afterwards goes back to the
// picture's manager, also when a step throws. Whether the object covered the
// tile.
template <class Put>
bool drop_object_tile(const Pic& p, t_tile<64, pixel_bytes>* under, int col, int row, const ImageObject& object,
                      Put put) {
  t_tile<64, pixel_bytes> scratch;
  scratch.kind = under->kind;
  scratch.r = under->r;
  scratch.g = under->g;
  scratch.b = under->b;
  try {
    if (composite_float_object(p.tile_mgr, &scratch, under, col, row, object) != &scratch) return false;
    put(&scratch);
  } catch (...) {
    p.tile_mgr->release_tile(&scratch);
    throw;
  }
  p.tile_mgr->release_tile(&scratch);
  return true;
}

// The layers inside a folder, index 0 upward: every layer below it down to
// and including its end layer (nested folders and their ends too).
ptrvector<Layer> layers_inside_folder(Pic& p, Layer* folder);

}  // namespace paint
