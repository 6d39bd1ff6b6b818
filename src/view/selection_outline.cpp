#include "view/selection_outline.h"

#include <algorithm>
#include <memory>

#include "base/truncate.h"
#include "raster/bitmap.h"
#include "raster/bitmap_shift.h"
#include "view/blit_kernels.h"

namespace paint {

void draw_selection_outline(c_dib24_base& buffer, const c_dib24_base& flat_image,
                            const c_bitmap_shift<unsigned char>& mask, double angle, double ox, double oy, int x0,
                            int y0, int w, int h, bool mirror_h, bool mirror_v, double scale, int phase) {
  if (!buffer.bits || !mask.bitmap) return;
  const int cx0 = std::max(x0, 0), cy0 = std::max(y0, 0);
  const int cx1 = int(std::min<int64_t>(int64_t(x0) + w, buffer.width));
  const int cy1 = int(std::min<int64_t>(int64_t(y0) + h, buffer.height));
  if (cx0 >= cx1 || cy0 >= cy1) return;

  // Steps in flattened-image units per window pixel: the blits' steps at
  // step 1 divided by the scale.
  const blit_walk walk = blit_steps(angle, 1.0, scale, mirror_h, mirror_v);
  auto at = [](int32_t start, int32_t step, int64_t k) {
    return int32_t(uint32_t(start) + uint32_t(step) * uint32_t(uint64_t(k)));
  };
  const int32_t sx0 = trunc_to_int((ox + 1.0) * 65536), sy0 = trunc_to_int((oy + 1.0) * 65536);

  // Cells of the rectangle grown by one pixel on every side; cell (u, v) is
  // window pixel (cx0 − 1 + u, cy0 − 1 + v).
  const int gw = cx1 - cx0 + 2, gh = cy1 - cy0 + 2;
  std::unique_ptr<uint8_t[]> cells(new uint8_t[size_t(gw) * size_t(gh)]);
  const c_bitmap<unsigned char>& grid = *mask.bitmap;
  // Both the flattened image's test and the grid's: one bound on each axis.
  const uint32_t iw = std::min(uint32_t(flat_image.width - 1), uint32_t(grid.width));
  const uint32_t ih = std::min(uint32_t(flat_image.height - 1), uint32_t(grid.height));
  const int64_t row_bytes = grid.row_bytes;

  // A rotated walk meets a new grid row at nearly every cell, which the
  // processor does not foresee: the cells go by blocks, and every sixteenth
  // cell's grid byte of a whole block is asked for before the block is read.
  // That keeps many misses in flight at once; the lines in between come
  // with the neighbouring cells' rows. (Asking row by row, a few rows ahead,
  // gained nothing.)
  constexpr int block = 96, prefetch_step = 16;
  auto start_of = [&](int u, int v, int32_t& sx, int32_t& sy) {
    const int64_t dx = int64_t(cx0 - 1 + u) - x0, dy = int64_t(cy0 - 1 + v) - y0;
    sx = at(at(sx0, walk.dxx, dx), walk.dyx, dy), sy = at(at(sy0, walk.dxy, dx), walk.dyy, dy);
  };
  for (int bv = 0; bv < gh; bv += block) {
    const int v1 = std::min(bv + block, gh);
    for (int bu = 0; bu < gw; bu += block) {
      const int u1 = std::min(bu + block, gw);
      for (int v = bv; v < v1; ++v) {
        int32_t sx, sy;
        start_of(bu, v, sx, sy);
        for (int u = bu; u < u1; u += prefetch_step) {
          const uint32_t i = uint32_t(sx >> 16), j = uint32_t(sy >> 16);
          if (i < iw && j < ih) __builtin_prefetch(grid.data + j * row_bytes + i);
          sx = at(sx, walk.dxx, prefetch_step), sy = at(sy, walk.dxy, prefetch_step);
        }
      }
      for (int v = bv; v < v1; ++v) {
        int32_t sx, sy;
        start_of(bu, v, sx, sy);
        uint8_t* c = &cells[size_t(v) * gw];
        for (int u = bu; u < u1; ++u) {
          const uint32_t i = uint32_t(sx >> 16), j = uint32_t(sy >> 16);
          c[u] = i < iw && j < ih && grid.data[j * row_bytes + i] >= 64;
          sx = at(sx, walk.dxx, 1), sy = at(sy, walk.dxy, 1);
        }
      }
    }
  }

  for (int y = cy0; y < cy1; ++y) {
    const uint8_t* row = &cells[size_t(y - cy0 + 1) * gw];
    uint8_t* o = buffer.get_ptr(cx0, y);
    for (int x = cx0; x < cx1; ++x, o += 3) {
      const int u = x - cx0 + 1;
      if (!row[u]) continue;
      if (row[u - 1] && row[u + 1] && row[u - gw] && row[u + gw]) continue;
      const uint8_t g = ((x + y + phase) & 4) ? 255 : 0;
      o[0] = o[1] = o[2] = g;
    }
  }
}

}  // namespace paint
