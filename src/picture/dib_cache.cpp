#include "picture/dib_cache.h"

#include <algorithm>

#include "picture/cpicture.h"
#include "platform/core/errors.h"
#include "raster/bitmap/bgr_rows.h"
#include "raster/tiles/tile_transfer.h"

namespace paint {

void draw_flat_frame(c_dib24_base& image, const std::function<void()>& between) {
  const uint32_t grey = uint32_t(flat_frame_grey) * 0x010101u;
  const int w = image.width, h = image.height;
  for (int row : {0, h - 1, h - 2}) dib24_fill_row(image, row, grey);
  // Some thousand page faults a band: tens of milliseconds.
  constexpr int band = 512;
  for (int y0 = 0; y0 < h; y0 += band) {
    if (between) between();
    for (int column : {0, w - 1, w - 2}) dib24_fill_column(image, column, grey, y0, y0 + band);
  }
}

c_dib_cache::c_dib_cache(CPicture* pic, int width, int height, int f, const std::function<void()>& between)
    // The tile grid of the size given, not the picture's: a canvas size
    // change makes the new copies before the picture takes its new size.
    : picture(pic), factor(f), counters(std::make_unique<TileProp>((width + 63) / 64, (height + 63) / 64)),
      image(std::make_unique<c_dib24>()) {
  if (f <= 0) throw_error("error");
  counters->fill(-1);
  // The frame alone: update_tile writes every pixel inside it, after the
  // picture's first composition of the tile.
  if (!image->create(width / f + 3, height / f + 3)) throw kv_bad_alloc();
  draw_flat_frame(*image, between);
}

c_dib_cache::~c_dib_cache() = default;

void c_dib_cache::check_size(int width, int height) {
  if (factor <= 0 || !image || image->width != width / factor + 3 || image->height != height / factor + 3)
    throw_error("error");
  if (!counters || counters->columns != (width + 63) / 64 || counters->rows != (height + 63) / 64)
    throw_error("error");
}

void c_dib_cache::update_tile(int column, int row) {
  if (column < 0 || row < 0 || column >= picture->tile_cols || row >= picture->tile_rows) return;
  const c_dib24* source = nullptr;
  int span = 0, wlimit = 0, hlimit = 0;
  const int W = picture->width, H = picture->height;
  switch (factor) {
    case 2:
      source = picture->flat_image;
      span = 32, wlimit = (W + 1) / 2, hlimit = (H + 1) / 2;
      break;
    case 4:
      source = picture->reduced_2 ? picture->reduced_2->image.get() : nullptr;
      span = 16, wlimit = (W + 3) / 4, hlimit = (H + 3) / 4;
      break;
    case 8:
      source = picture->reduced_4 ? picture->reduced_4->image.get() : nullptr;
      span = 8, wlimit = (W + 3) / 8, hlimit = (H + 3) / 8;
      break;
    default:
      throw_error("error");
  }
  const int counter = picture->get_tile_counter(column, row);
  if (counters->get(column, row) == counter) return;
  if (!source || !source->bits || !image->bits) throw_error("error");
  counters->set(column, row, counter);

  const int x0 = span * column, x1 = std::min(wlimit, x0 + span);
  const int y0 = span * row, y1 = std::min(hlimit, y0 + span);
  // Source pixels (2x + 1, 2y + 1) … (2x + 2, 2y + 2) (the frame's offset of 1),
  // destination (x + 1, y + 1); both stay inside their images for every size,
  // which the checks below only confirm.
  if (x0 >= x1 || y0 >= y1) return;
  if (2 * x1 + 1 > source->width || 2 * y1 + 1 > source->height || x1 + 1 > image->width || y1 + 1 > image->height)
    throw_error("error");
  for (int y = y0; y < y1; ++y)
    reduce_bgr_rows(image->get_ptr(x0 + 1, y + 1), source->get_ptr(2 * x0 + 1, 2 * y + 1),
                    source->get_ptr(2 * x0 + 1, 2 * y + 2), x1 - x0);
}

}  // namespace paint
