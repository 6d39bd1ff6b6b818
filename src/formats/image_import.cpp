#include "formats/image_import.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

#include "codec/cx_image.h"
#include "codec/image_data.h"
#include "formats/psd_form.h"
#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/layer_list.h"
#include "picture/pic.h"
#include "platform/core/kv_alloc.h"
#include "platform/core/paths.h"
#include "raster/tiles/clip_axis.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_bounds.h"
#include "raster/tiles/tile_view.h"

namespace paint {

namespace {

// An empty tile made a full one of clear pixels, for an image's rows to land in.
void give_clear_pixels(t_tile_mgr<64, pixel_bytes>* mgr, t_tile<64, pixel_bytes>* tile) {
  tile->kind = tile_kind_full;
  tile->state = tile_raw;
  mgr->alloc_tile(tile);
  std::memset(tile->data, 0, t_tile<64, pixel_bytes>::raw_size);
}

}  // namespace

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
  if (!tile->data) give_clear_pixels(mgr, tile);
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

namespace {

// An open that takes longer than this shows its progress window.
constexpr int open_progress_delay_ms = 1000;

// Decoded rows written straight into a new picture's one layer, a band at a
// time: no image of the whole picture is held. The picture is made only when
// the decoder has found the file's header believable (start).
class c_picture_rows : public c_image_rows {
public:
  explicit c_picture_rows(const std::string& file_name) : progress_(PsdForm::reading, open_progress_delay_ms) {
    progress_.set_caption("読み込み中");
    progress_.set_label(ExtractFileName(file_name));
  }

  bool start(int width, int height, bool alpha) override {
    return guarded([&] {
      layer_ = nullptr;
      picture_.reset();
      picture_ = std::make_unique<Pic>(get_tile_mgr(), width, height);
      layer_ = picture_->layers->new_layer(0);
      layer_->name = "layer1";
      alpha_ = alpha;
      rows_done_ = 0;
      progress_.set_min(0);
      progress_.set_max(height);
      progress_.set_position(0);
      progress_.check_cancel();
    });
  }

  bool rows(int y0, int count, const uint8_t* bgr, std::ptrdiff_t bgr_step, const uint8_t* alpha,
            std::ptrdiff_t alpha_step) override {
    return guarded([&] {
      for (int y = y0, end = y0 + count; y < end;) {
        const int row = y / 64, y1 = std::min(end, row * 64 + 64);
        write_tile_row(row, y, y1, bgr + (y - y0) * bgr_step, bgr_step,
                       alpha ? alpha + (y - y0) * alpha_step : nullptr, alpha_step);
        y = y1;
      }
      rows_done_ += count;
      progress_.set_position(rows_done_);
      progress_.check_cancel();
    });
  }

  bool busy() override {
    return guarded([&] { progress_.check_cancel(); });
  }

  // The picture of a decoded file, null for a file that decodes as nothing;
  // what stopped the decoder (the user's Cancel, memory for the tiles running
  // out) is thrown again here, the partial picture deleted.
  std::unique_ptr<Pic> finish(image_read result) {
    if (error_) {
      layer_ = nullptr;
      picture_.reset();
      std::rethrow_exception(error_);
    }
    if (result != image_read::decoded || !picture_) return nullptr;
    picture_->refresh_layer_tiles(layer_);
    picture_->set_current_layer(layer_);
    return std::move(picture_);
  }

private:
  // A decoder's frames may be left by longjmp: nothing may be thrown through
  // them, so an exception is kept and the decoder told to stop.
  template <class F>
  bool guarded(F f) {
    try {
      f();
      return true;
    } catch (...) {
      error_ = std::current_exception();
      return false;
    }
  }

  // Rows y0 … y1 − 1, all in tile row `row`, into that row's tiles: a tile
  // without a block gets one, cleared to transparent black; a tile the rows
  // leave wholly transparent gives its block back, and one they finish in
  // one colour is packed: a plain picture costs a few hundred bytes a tile,
  // not 16 KB, whatever size its file claims.
  void write_tile_row(int row, int y0, int y1, const uint8_t* bgr, std::ptrdiff_t bgr_step, const uint8_t* alpha,
                      std::ptrdiff_t alpha_step) {
    Tiles& grid = *layer_->image->tiles;
    t_tile_mgr<64, pixel_bytes>* mgr = picture_->tile_mgr;
    const int width = picture_->width;
    const bool finished = y0 == row * 64 && y1 == std::min(picture_->height, row * 64 + 64);
    for (int column = 0; column < grid.columns; ++column) {
      t_tile<64, pixel_bytes>* tile = grid.tile_at(column, row);
      const int x0 = column * 64, x1 = std::min(width, x0 + 64);
      if (!tile || x0 >= x1) continue;
      if (!tile->data) give_clear_pixels(mgr, tile);
      {
        t_tile_w<64, pixel_bytes> view(tile);
        if (!view.data) continue;
        for (int y = y0; y < y1; ++y) {
          const uint8_t* p = bgr + (y - y0) * bgr_step + 3 * x0;
          const uint8_t* a = alpha ? alpha + (y - y0) * alpha_step + x0 : nullptr;
          uint8_t* out = view.data + (y - 64 * row) * 64 * pixel_bytes;
          for (int x = x0; x < x1; ++x, p += 3, out += pixel_bytes) {
            // An imported image's grey weighs its components: (29 B + 150 G + 77 R) >> 8.
            if constexpr (pixel_format::colours == 1)
              out[0] = uint8_t((29 * p[0] + 150 * p[1] + 77 * p[2]) >> 8);
            else
              out[0] = p[0], out[1] = p[1], out[2] = p[2];
            out[pixel_format::alpha] = a ? *a++ : 255;
          }
        }
      }
      if (alpha_ && tile_is_transparent(tile))
        mgr->release_tile(tile);
      else if (finished && tile_is_one_colour(tile))
        pack_one_colour(tile);
    }
  }

  // A tile of one colour packed: a copy of the last one packed where that is
  // of the same colour (a plain picture's tiles all are), its raw block back
  // to the free list for the next tile.
  void pack_one_colour(t_tile<64, pixel_bytes>* tile) {
    if (plain_.data && std::memcmp(plain_pixel_, tile->data, pixel_bytes) == 0) {
      picture_->tile_mgr->release_tile(tile);
      tile->store_copy(plain_);
      return;
    }
    std::memcpy(plain_pixel_, tile->data, pixel_bytes);
    tile->compress();
    kv_free(plain_.data);
    plain_.data = nullptr;
    plain_.store_copy(*tile);
  }

  PsdForm progress_;
  std::unique_ptr<Pic> picture_;
  t_tile<64, pixel_bytes> plain_;  // the last tile packed in one colour
  uint8_t plain_pixel_[pixel_bytes] = {};
  Layer* layer_ = nullptr;
  bool alpha_ = false;
  int rows_done_ = 0;
  std::exception_ptr error_;
};

}  // namespace

Pic* load_image_as_pic(const std::string& file_name) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file_name, ec)) return nullptr;
  c_picture_rows rows(file_name);
  const image_read result = read_image_rows(file_name, rows);
  return rows.finish(result).release();
}

Pic* open_image_file(const std::string& file_name) { return load_image_as_pic(file_name); }

}  // namespace paint
