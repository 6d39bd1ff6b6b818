// Rendering a source bitmap turned about a centre into 64×64 tiles: every
// destination pixel is mapped back into the source with 16.16 fixed-point
// steps and takes the nearest source pixel (no filtering).
#pragma once

#include <cstdint>

#include "raster/bitmap/bitmap2.h"
#include "raster/pixel_format.h"

namespace paint {

// Where the source lies on the canvas and how it is turned. left, top, right
// and bottom are the copied area; the centre is ((left + right) div 2,
// (top + bottom) div 2).
struct c_rotation {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  double angle = 0;  // radians
  double scale = 1;
};

// The fixed-point walk of one tile: the source position of the tile's top-left
// pixel and the steps along a row and down the rows, all × 65536. Positions
// are kept in 64 bits: far from the source they leave the 32-bit range.
struct c_rotation_walk {
  int64_t p = 0, q = 0;
  int64_t dpx = 0, dqx = 0;  // along a row
  int64_t dpy = 0, dqy = 0;  // down the rows
};

// With θ the angle, s the scale, (cx, cy) the centre, in long double and
// every conversion truncating toward zero:
//   ua = int(64 col × s − cx), va = int(64 row × s − cy)
//   fx = cos θ × ua − sin θ × va + cx − left, fy = sin θ × ua + cos θ × va + cy − top
//   p = int((fx + 1) × 65536), q = int((fy + 1) × 65536)
//   dpx = int(cos θ × s × 65536), dqx = int(sin θ × s × 65536)
//   dpy = int(cos(θ + π/2) × s × 65536), dqy = int(sin(θ + π/2) × s × 65536)
c_rotation_walk rotation_walk(const c_rotation& r, int col, int row);

// Whether any pixel of tile (col, row) maps into the source's readable area
// (columns 0 … width − 2, rows 0 … height − 2); decided from the tile's
// corners, so a tile it rules out would render fully transparent.
bool rotated_tile_touches(const c_rotation& r, const c_bitmap2<unsigned char, pixel_bytes>& src, int col,
                          int row);

// Fills a raw 64×64 B, G, R, A block: pixel (x, y) reads source pixel
// (i, j) = (P >> 16, Q >> 16) with P = p + x × dpx + y × dpy (Q likewise);
// inside 0 ≤ i < width − 1 and 0 ≤ j < height − 1 it takes the source's four
// bytes, elsewhere (255, 255, 255, 0). The last source column and row are
// never shown and the border is never read.
void render_rotated_tile(uint8_t* dst, const c_bitmap2<unsigned char, pixel_bytes>& src, const c_rotation& r,
                         int col, int row);

}  // namespace paint
