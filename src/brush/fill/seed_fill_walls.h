// Wall masks for the seed fill: 255 marks a pixel the fill must not enter,
// 0 an open one. Built from a layer or a selection channel tile by tile
// (empty tiles cost no per-pixel reads) or from the flattened picture, so that
// the general fill runs over a plain byte source. All use the options'
// tolerance t and use-selection flag; walls has the picture's size.
#pragma once

#include <cstdint>

#include "brush/fill/seed_fill.h"

namespace paint {

class AlphaChannel;
class CPicture;
class Layer;

// A channel value above t is a wall; with use selection, so is a selection
// value above t. A channel tile without pixels adds no walls.
void seed_fill_mark_bounds_1ch(c_bitmap<unsigned char>& walls, CPicture* picture,
                               AlphaChannel* channel, const c_seed_fill_options& options);
void seed_fill_mark_tile_1ch(c_bitmap<unsigned char>& walls, CPicture* picture,
                             AlphaChannel* channel, const c_seed_fill_options& options, int column,
                             int row);

// A pixel with a channel outside seed ± t (seed packed 0xAABBGGRR) is a wall;
// with use selection so is a selection value above t. When the seed's alpha is
// within t of 0, a transparent pixel is always open. A tile without pixels is
// all wall unless the seed's alpha is within t of 0. The layer's view tile
// (with its vector content) is read where it has pixels, else its raster tile.
void seed_fill_mark_bounds_rgba(c_bitmap<unsigned char>& walls, CPicture* picture, Layer* layer,
                                uint32_t seed, const c_seed_fill_options& options);
void seed_fill_mark_tile_rgba(c_bitmap<unsigned char>& walls, CPicture* picture, Layer* layer,
                              uint32_t seed, const c_seed_fill_options& options, int column, int row);

// From the flattened picture, seed packed 0x00BBGGRR; with use selection a
// selection value above 32 (fixed, whatever t) is a wall.
void seed_fill_mark_flat(c_bitmap<unsigned char>& walls, CPicture* picture, uint32_t seed,
                         const c_seed_fill_options& options);

}  // namespace paint
