// Opening a flat image file (BMP, JPEG, PNG) as a new picture of one layer,
// and copying image rectangles into tile grids.
#pragma once

#include <string>

#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tiles.h"

namespace paint {

class Pic;
class cx_image;

// A new picture of the image's size with one layer "layer1" (current), the
// image's alpha kept when it has an alpha plane, else opaque. Null when the
// file is missing or decodes as no image: sizes outside 1 … 30000 a side, and
// headers that claim more than the file's data can hold, are refused before
// anything is allocated. The rows go straight into the layer's tiles a band
// at a time; tiles an image with alpha leaves wholly transparent keep no
// block. An open that takes over a second shows the readers' progress window
// (psd_form.h); its Cancel throws c_open_cancelled, and memory for the tiles
// running out kv_bad_alloc, each after deleting the partial picture. The
// caller owns the picture.
Pic* load_image_as_pic(const std::string& file_name);
// The open dispatcher's entry for ".bmp", ".jpg", ".jpeg" and ".png".
Pic* open_image_file(const std::string& file_name);

// Copies image pixels (sx + i, sy + j) to grid pixels (x + i, y + j), the
// rectangle clipped to both; a negative origin on one side moves the other.
// A met tile without a block gets one, cleared to transparent black; covered
// pixels get B, G, R and the image's alpha (255 without an alpha plane).
void image_to_tiles(t_tile_mgr<64, pixel_bytes>* mgr, t_tiles<64, pixel_bytes>& grid, int x, int y, int width, int height,
                    const cx_image& image, int sx, int sy);
void image_to_tile(t_tile_mgr<64, pixel_bytes>* mgr, t_tiles<64, pixel_bytes>& grid, int x, int y, int width, int height,
                   const cx_image& image, int sx, int sy, int column, int row);

}  // namespace paint
