#include "formats/image_import.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "codec/cx_image.h"
#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/layer_list.h"
#include "picture/pic.h"
#include "raster/tiles/clip_axis.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_view.h"

namespace paint {

void image_to_tile(t_tile_mgr<64, pixel_bytes>* mgr, t_tiles<64, pixel_bytes>& grid, int x, int y, int width, int height,
                   const cx_image& image, int sx, int sy, int column, int row) {
  clip_axis(x, sx, width, 64 * grid.columns, image.width);
  clip_axis(y, sy, height, 64 * grid.rows, image.height);
  if (width <= 0 || height <= 0) return;
  t_tile<64, pixel_bytes>* tile = grid.tile_at(column, row);
  if (!tile) return;
  const int x0 = std::max(x, 64 * column), x1 = std::min(x + width, 64 * column + 64);
  const int y0 = std::max(y, 64 * row), y1 = std::min(y + height, 64 * row + 64);
  if (x0 >= x1 || y0 >= y1) return;
  if (!tile->data) {
    tile->kind = tile_kind_full;
    tile->state = tile_raw;
    mgr->alloc_tile(tile);
    std::memset(tile->data, 0, t_tile<64, pixel_bytes>::raw_size);
  }
  t_tile_w<64, pixel_bytes> view(tile);
  if (!view.data) return;
  const bool alpha = image.has_alpha();
  for (int gy = y0; gy < y1; ++gy) {
    const int iy = gy - y + sy;
    uint8_t* out = view.data + ((gy - 64 * row) * 64 + x0 - 64 * column) * pixel_bytes;
    for (int gx = x0; gx < x1; ++gx, out += pixel_bytes) {
      const int ix = gx - x + sx;
      const unsigned char* p = image.pixel(ix, iy);
      // An imported image's grey weighs its components: (29 B + 150 G + 77 R) >> 8.
      if constexpr (pixel_format::colours == 1)
        out[0] = uint8_t((29 * p[0] + 150 * p[1] + 77 * p[2]) >> 8);
      else
        out[0] = p[0], out[1] = p[1], out[2] = p[2];
      out[pixel_format::alpha] = alpha ? *image.alpha_pixel(ix, iy) : 255;
    }
  }
}

void image_to_tiles(t_tile_mgr<64, pixel_bytes>* mgr, t_tiles<64, pixel_bytes>& grid, int x, int y, int width, int height,
                    const cx_image& image, int sx, int sy) {
  for (int row = 0; row < grid.rows; ++row)
    for (int column = 0; column < grid.columns; ++column)
      image_to_tile(mgr, grid, x, y, width, height, image, sx, sy, column, row);
}

Pic* load_image_as_pic(const std::string& file_name) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file_name, ec)) return nullptr;
  cx_image image;
  // A file that decodes as nothing opens nothing: a picture of 0 × 0 would be
  // no picture at all.
  if (!image.load(file_name) || image.empty() || image.width < 1 || image.height < 1) return nullptr;
  auto pic = std::make_unique<Pic>(get_tile_mgr(), image.width, image.height);
  Layer* layer = pic->layers->new_layer(0);
  layer->name = "layer1";
  image_to_tiles(pic->tile_mgr, *layer->image->tiles, 0, 0, image.width, image.height, image, 0, 0);
  pic->refresh_layer_tiles(layer);
  pic->set_current_layer(layer);
  return pic.release();
}

Pic* open_image_file(const std::string& file_name) { return load_image_as_pic(file_name); }

}  // namespace paint
