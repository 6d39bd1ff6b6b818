// Writing a picture's flattened image (at canvas size, scaled, or fitted to a
// maximum side), one layer's own pixels with their alpha, and copying a layer
// resampled to another canvas size. The file format follows the extension
// (".bmp", ".jpg", ".jpeg", ".png"); results are 1 written, 0 not.
#pragma once

#include <string>

#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tiles.h"

namespace paint {

class CPicture;
class Layer;
class Pic;
class cx_image;

// The flattened image at canvas size; 0 for a picture that is no Pic.
int save_picture_image_full(const std::string& file_name, CPicture* picture, int quality);
// At canvas size when width and height equal it, else resampled.
int save_picture_image(const std::string& file_name, CPicture* picture, int width, int height, int quality);
// Resampled to width × height (area average when shrinking both ways, else
// bilinear); 0 and no file for a zero side.
int save_picture_image_scaled(const std::string& file_name, Pic* picture, int width, int height, int quality);

// Scaled so that the longer side is max_side; a picture that fits is written
// at its own size, never enlarged. A side that truncates to 0 writes nothing.
void save_thumbnail_image(const std::string& file_name, CPicture* picture, int max_side);  // quality 90
void save_preview_jpeg(const std::string& file_name, CPicture* picture, int max_side, int quality);
void save_preview_image(const std::string& file_name, CPicture* picture, int max_side);  // quality 90

// The layer's raw pixels with alpha at canvas size, quality 90 (opacity,
// blend mode, visibility and mask not applied); 0 without picture or layer.
int save_layer_image(const std::string& file_name, CPicture* picture, Layer* layer);

// The source layer's pixels resampled bilinearly (alpha with the colour;
// outside the source counts as transparent white) to the destination canvas
// and written into the destination layer. Nothing when a picture is no Pic.
void copy_layer_resized(CPicture* dest_picture, Layer* dest_layer, CPicture* src_picture, Layer* src_layer);

// Grid pixels (sx + i, sy + j) to image pixels (x + i, y + j) of an image
// with an alpha plane, clipped like image_to_tiles: B, G, R to the pixel and
// A to the alpha plane; tiles without a block give 0, 0, 0, 0.
void tiles_to_image(cx_image& image, int x, int y, int width, int height, const t_tiles<64, pixel_bytes>& grid, int sx,
                    int sy);
// One tile of that copy; "error" when the clipped rectangle would address
// columns or rows outside the image.
void tile_to_image(cx_image& image, int x, int y, int width, int height, const t_tiles<64, pixel_bytes>& grid, int sx,
                   int sy, int column, int row);
// Image pixels (x + i, y + j) with their alpha to grid pixels (gx + i, gy + j);
// every tile of the grid is first given a block (cleared when new).
void image_to_tiles_alpha(t_tile_mgr<64, pixel_bytes>* mgr, const cx_image& image, int x, int y, int width, int height,
                          t_tiles<64, pixel_bytes>& grid, int gx, int gy);
// One tile of that copy; "error" when it would address outside the image.
void image_to_tile_alpha(t_tile_mgr<64, pixel_bytes>* mgr, const cx_image& image, int x, int y, int width, int height,
                         t_tiles<64, pixel_bytes>& grid, int gx, int gy, int column, int row);

}  // namespace paint
