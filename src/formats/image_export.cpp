/*
 * Exports pictures and single layers as image files, and moves pixels between 64 × 64 tile grids
 * and plain images. A whole picture is recomposed first, then either encoded straight from its
 * flattened image or copied into a 24-bit image that can be resampled and saved. A single layer
 * skips composing: its tiles are copied with their alpha into an image, which is saved, or
 * resampled and written back into another layer's tiles. The two tile copies mirror each other:
 * both clip the rectangle against image and grid, then work out the part that falls in one tile.
 */
#include "formats/image_export.h"

#include <algorithm>
#include <cstring>

#include "codec/cx_image.h"
#include "codec/image_data.h"
#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/pic.h"
#include "picture/compose/pic_compose.h"
#include "platform/core/errors.h"
#include "raster/tiles/clip_axis.h"
#include "raster/tiles/tile_view.h"

namespace paint {

namespace {

// The flattened picture at canvas size, brought up to date first. Tiles
// marked only for the views (dirty bit 1) are composed too: a tile that was
// painted but not yet shown would otherwise be exported stale.
void flattened_image(Pic* pic, cx_image& image) {
  // The image must already have the canvas size, since the rows below are copied at the picture's
  // own width and height.
  if (image.empty()) return;
  recompose_all(pic, 3);
  pic->compose_unwritten();
  c_dib24* flat = pic->flat_image;
  // Checked after composing, as the copy below reads straight from these bits. The flattened image
  // has a one-pixel frame, so canvas pixel (0, y) lies at (1, y + 1) there.
  if (!flat || !flat->bits) throw_error();
  for (int y = 0; y < pic->height; ++y)
    std::memcpy(image.pixel(0, y), flat->get_ptr(1, y + 1), size_t(pic->width) * 3);
}

// The layer's pixels with alpha, at canvas size.
bool layer_image(Pic* pic, Layer* layer, cx_image& image) {
  if (image.empty() || !image.alpha_create()) return false;
  // The alpha plane holds one byte a pixel; the tile copy moves its alpha pointer by this step, so
  // it is set before the copy starts.
  image.alpha_step = 1;
  tiles_to_image(image, 0, 0, pic->width, pic->height, *layer->image->tiles, 0, 0);
  return true;
}

// Both sides take the same factor and are truncated. A 4000 × 3000 picture with max_side 1000
// gives f = 0.25 and a 1000 × 750 file; a 3000 × 1 picture would get height int(0.33) = 0.
void fit_to_side(const std::string& file_name, CPicture* picture, int max_side, int quality) {
  if (!picture) return;
  const int w = picture->width, h = picture->height;
  const int longer = std::max(w, h);
  if (max_side < longer) {
    const double f = double(max_side) / longer;
    save_picture_image(file_name, picture, int(w * f), int(h * f), quality);
  } else {
    save_picture_image_full(file_name, picture, quality);
  }
}

}  // namespace

int save_picture_image_full(const std::string& file_name, CPicture* picture, int quality) {
  // The cast gives null both for a null picture and for one of another class, so this one test
  // covers both.
  Pic* pic = dynamic_cast<Pic*>(picture);
  if (!pic) return 0;
  if (saves_from_rows(file_name)) {
    // JPEG and PNG read B, G, R rows, which the flattened image already holds
    // inside its frame: encode straight from it rather than copying the whole
    // canvas.
    recompose_all(pic, 3);
    pic->compose_unwritten();
    c_dib24* flat = pic->flat_image;
    if (!flat || !flat->bits) throw_error();
    const uint8_t* top = flat->get_ptr(1, 1);
    // The distance between rows is measured from two row addresses, so it takes in the frame and
    // any padding, and its sign follows the order in which the rows are stored. A picture of one
    // row has no next row to step to.
    const std::ptrdiff_t step = pic->height > 1 ? flat->get_ptr(1, 2) - top : 0;
    return save_bgr_rows(file_name, {pic->width, pic->height, top, step}, quality);
  }
  // Other file types are saved from a cx_image, so the canvas is copied without its frame.
  cx_image image(pic->width, pic->height, 24);
  if (image.empty()) return 0;
  flattened_image(pic, image);
  return image.save(file_name, quality);
}

int save_picture_image(const std::string& file_name, CPicture* picture, int width, int height, int quality) {
  Pic* pic = dynamic_cast<Pic*>(picture);
  if (!pic) return 0;
  // An equal size goes to the full-size path, which avoids resampling and, for row-based formats,
  // the canvas copy as well.
  if (width == pic->width && height == pic->height) return save_picture_image_full(file_name, pic, quality);
  return save_picture_image_scaled(file_name, pic, width, height, quality);
}

// Composes and copies the whole canvas before resampling, so for a while both the full-size and
// the scaled image are in memory.
int save_picture_image_scaled(const std::string& file_name, Pic* picture, int width, int height, int quality) {
  if (!picture) return 0;
  cx_image image(picture->width, picture->height, 24);
  if (image.empty()) return 0;
  flattened_image(picture, image);
  cx_image scaled;
  if (!image.resample(width, height, scaled)) return 0;
  return scaled.save(file_name, quality);
}

void save_thumbnail_image(const std::string& file_name, CPicture* picture, int max_side) {
  fit_to_side(file_name, picture, max_side, 90);
}

void save_preview_jpeg(const std::string& file_name, CPicture* picture, int max_side, int quality) {
  fit_to_side(file_name, picture, max_side, quality);
}

void save_preview_image(const std::string& file_name, CPicture* picture, int max_side) {
  fit_to_side(file_name, picture, max_side, 90);
}

// Reads the layer's tiles directly. The flattened image plays no part, so nothing is recomposed
// here.
int save_layer_image(const std::string& file_name, CPicture* picture, Layer* layer) {
  Pic* pic = dynamic_cast<Pic*>(picture);
  if (!pic || !layer) return 0;
  cx_image image(pic->width, pic->height, 24);
  if (!layer_image(pic, layer, image)) return 0;
  return image.save(file_name, 90);
}

// Goes through two images: the source layer at its own canvas size, then the resampled one at the
// destination's. There is no result to return, so a failure to build either is thrown, and that
// happens before the destination's tiles are touched.
void copy_layer_resized(CPicture* dest_picture, Layer* dest_layer, CPicture* src_picture, Layer* src_layer) {
  Pic* dst = dynamic_cast<Pic*>(dest_picture);
  Pic* src = dynamic_cast<Pic*>(src_picture);
  if (!dst || !src || !dest_layer || !src_layer) return;
  cx_image source(src->width, src->height, 24);
  if (!layer_image(src, src_layer, source)) throw_error();
  cx_image resized;
  if (!source.resample_bilinear(dst->width, dst->height, resized)) throw_error();
  // Blocks for new tiles come from the destination picture's manager, because the grid being
  // filled is the destination layer's.
  image_to_tiles_alpha(dst->tile_mgr, resized, 0, 0, resized.width, resized.height, *dest_layer->image->tiles, 0,
                       0);
}

// The position and size parameters are by-value copies, so the clipping here stays local and the
// next tile starts again from the caller's rectangle. In clip_axis the target's position and limit
// come first, here the image's.
void tile_to_image(cx_image& image, int x, int y, int width, int height, const t_tiles<64, pixel_bytes>& grid, int sx,
                   int sy, int column, int row) {
  clip_axis(x, sx, width, image.width, 64 * grid.columns);
  clip_axis(y, sy, height, image.height, 64 * grid.rows);
  if (width <= 0 || height <= 0) return;
  const t_tile<64, pixel_bytes>* tile = grid.tile_at(column, row);
  // A null tile leaves the image as it was, unlike a tile without pixel data, which is written as
  // zeros below.
  if (!tile) return;
  // The tile's part of the grid rectangle [sx, sx + width) × [sy, sy + height).
  const int x0 = std::max(sx, 64 * column), x1 = std::min(sx + width, 64 * column + 64);
  const int y0 = std::max(sy, 64 * row), y1 = std::min(sy + height, 64 * row + 64);
  if (x0 >= x1 || y0 >= y1) return;
  if (!image.has_alpha()) throw_error();
  t_tile_r<64, pixel_bytes> view(tile);
  for (int gy = y0; gy < y1; ++gy) {
    // With x = 0, sx = 100 and width = 100, column 2 covers grid columns 128 to 191, and these
    // land in image columns 28 to 91.
    const int iy = gy - sy + y;
    unsigned char* p = image.pixel(x0 - sx + x, iy);
    unsigned char* a = image.alpha_pixel(x0 - sx + x, iy);
    if (!p || !a) throw_error();
    // Tile rows are 64 pixels long whatever the canvas width. Grid pixel (130, 70) in column 2,
    // row 1 is pixel 6 × 64 + 2 = 386 of its tile.
    const uint8_t* in =
        view.data ? view.data + ((gy - 64 * row) * 64 + x0 - 64 * column) * pixel_bytes : nullptr;
    for (int gx = x0; gx < x1; ++gx, p += image.pixel_step, a += image.alpha_step) {
      if (in) {
        uint8_t bgra[4];  // a grey goes out as B = G = R
        pixel_format::to_bgra(bgra, in);
        p[0] = bgra[0];
        p[1] = bgra[1];
        p[2] = bgra[2];
        *a = bgra[3];
        in += pixel_bytes;
      } else {
        // Zeros are written rather than skipped, so whatever the image held before does not show
        // through where the tile is empty.
        p[0] = p[1] = p[2] = 0;
        *a = 0;
      }
    }
  }
}

void tiles_to_image(cx_image& image, int x, int y, int width, int height, const t_tiles<64, pixel_bytes>& grid, int sx,
                    int sy) {
  for (int row = 0; row < grid.rows; ++row)
    for (int column = 0; column < grid.columns; ++column)
      tile_to_image(image, x, y, width, height, grid, sx, sy, column, row);
}

void image_to_tile_alpha(t_tile_mgr<64, pixel_bytes>* mgr, const cx_image& image, int x, int y, int width, int height,
                         t_tiles<64, pixel_bytes>& grid, int gx, int gy, int column, int row) {
  t_tile<64, pixel_bytes>* tile = grid.tile_at(column, row);
  if (!tile) return;
  // This comes before the clipping, so a tile the rectangle misses still ends up with a block. The
  // block is cleared because the copy may cover just part of it.
  if (!tile->data) {
    tile->kind = tile_kind_full;
    tile->state = tile_raw;
    mgr->alloc_tile(tile);
    std::memset(tile->data, 0, t_tile<64, pixel_bytes>::raw_size);
  }
  // The grid is the target this time, so its position and limit come first and the image's second,
  // the reverse of tile_to_image.
  clip_axis(gx, x, width, 64 * grid.columns, image.width);
  clip_axis(gy, y, height, 64 * grid.rows, image.height);
  if (width <= 0 || height <= 0) return;
  const int x0 = std::max(gx, 64 * column), x1 = std::min(gx + width, 64 * column + 64);
  const int y0 = std::max(gy, 64 * row), y1 = std::min(gy + height, 64 * row + 64);
  if (x0 >= x1 || y0 >= y1) return;
  if (!image.has_alpha()) throw_error();
  t_tile_w<64, pixel_bytes> view(tile);
  if (!view.data) return;
  for (int ty = y0; ty < y1; ++ty) {
    // The image row follows from the grid row: with gy = 0 and y = 10, grid row 70 reads image row
    // 80.
    const int iy = ty - gy + y;
    const unsigned char* p = image.pixel(x0 - gx + x, iy);
    const unsigned char* a = image.alpha_pixel(x0 - gx + x, iy);
    if (!p || !a) throw_error();
    uint8_t* out = view.data + ((ty - 64 * row) * 64 + x0 - 64 * column) * pixel_bytes;
    for (int tx = x0; tx < x1; ++tx, out += pixel_bytes, p += image.pixel_step, a += image.alpha_step) {
      // Colour and alpha come from separate planes and are joined here for the conversion. The
      // result replaces the tile's pixel, alpha included; nothing is blended.
      const uint8_t bgra[4] = {p[0], p[1], p[2], *a};  // a grey takes the first byte
      pixel_format::from_bgra(out, bgra);
    }
  }
}

void image_to_tiles_alpha(t_tile_mgr<64, pixel_bytes>* mgr, const cx_image& image, int x, int y, int width, int height,
                          t_tiles<64, pixel_bytes>& grid, int gx, int gy) {
  // Visits the whole grid, not just the tiles under the rectangle, which is what gives tiles
  // outside it their cleared blocks.
  for (int row = 0; row < grid.rows; ++row)
    for (int column = 0; column < grid.columns; ++column)
      image_to_tile_alpha(mgr, image, x, y, width, height, grid, gx, gy, column, row);
}

}  // namespace paint
