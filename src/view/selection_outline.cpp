#include "view/selection_outline.h"

#include <algorithm>
#include <vector>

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
  std::vector<uint8_t> cells(size_t(gw) * size_t(gh));
  const c_bitmap<unsigned char>& grid = *mask.bitmap;
  for (int v = 0; v < gh; ++v) {
    const int64_t dy = int64_t(cy0 - 1 + v) - y0;
    for (int u = 0; u < gw; ++u) {
      const int64_t dx = int64_t(cx0 - 1 + u) - x0;
      const int32_t sx = at(at(sx0, walk.dxx, dx), walk.dyx, dy), sy = at(at(sy0, walk.dxy, dx), walk.dyy, dy);
      const uint32_t i = uint32_t(sx >> 16), j = uint32_t(sy >> 16);
      bool on = i < uint32_t(flat_image.width - 1) && j < uint32_t(flat_image.height - 1);
      on = on && i < uint32_t(grid.width) && j < uint32_t(grid.height) && grid.at(int(i), int(j)) >= 64;
      cells[size_t(v) * gw + u] = on;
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
