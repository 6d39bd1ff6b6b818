// Reduced copies of the flattened picture at 1/2, 1/4 and 1/8, kept tile by
// tile in step with the full-size image so that views zoomed out below 100 %
// never read the full image. Each copy has the flattened image's frame: reduced
// pixel (x, y) lives at bitmap pixel (x + 1, y + 1) inside a grey (117) border
// one pixel wide at the top and left and two at the bottom and right.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/dib/dib.h"
#include "raster/tiles/tile_prop.h"

namespace paint {

class CPicture;

class c_dib_cache {
public:
  CPicture* picture;  // not owned
  int32_t factor;     // 2, 4 or 8
  std::unique_ptr<TileProp> counters;  // per tile: the composite counter at the last refresh, −1 at first
  std::unique_ptr<c_dib24> image;      // (width div factor + 3) × (height div factor + 3)

  // The grey frame alone; the pixels inside it are written by update_tile.
  // kv_bad_alloc when the image cannot be made. `between` as draw_flat_frame
  // asks it.
  c_dib_cache(CPicture* picture, int width, int height, int factor, const std::function<void()>& between = {});
  virtual ~c_dib_cache();
  c_dib_cache(const c_dib_cache&) = delete;
  c_dib_cache& operator=(const c_dib_cache&) = delete;

  // Throws "error" unless the image is (width div factor + 3) × (height div
  // factor + 3) and the counters cover the size's tile grid.
  void check_size(int width, int height);

  // When the tile's composite counter changed since its last refresh, reduces
  // the tile's area from the next larger image (the flattened image for 1/2,
  // the 1/2 copy for 1/4, the 1/4 copy for 1/8): each reduced pixel is the mean
  // of a 2 × 2 block per channel, (a + b + c + d) >> 2. Nothing for a tile
  // outside the picture; "error" for a factor other than 2, 4 or 8 or a missing
  // source image.
  void update_tile(int column, int row);
};

// The grey of the flattened image's frame.
inline constexpr int flat_frame_grey = 117;

// Paints the frame of a flattened or reduced image: rows 0, h − 1, h − 2 and
// columns 0, w − 1, w − 2 in grey 117. The columns' first writes fault in a
// page or two a row, which for a large image takes a second or more: they go
// by bands of rows, and `between`, when given, is called before each band and
// may throw to stop (a reading's Cancel).
void draw_flat_frame(c_dib24_base& image, const std::function<void()>& between = {});

}  // namespace paint
