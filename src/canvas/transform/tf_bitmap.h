// The free transform's source image: one flat bitmap the size of the canvas
// tile grid, in the layers' pixel format, with a one-pixel transparent border
// all round so that bilinear sampling at the edge reads the border instead of
// leaving the image. Every row is its own allocation; row(y) is valid for
// y in −1 … height and pixel(x, y) for x in −1 … width.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "raster/pixel_format.h"

namespace paint {

template <int BPP>
class t_tf_bitmap {
public:
  // Every pixel and the border start at 0. A row that cannot be allocated
  // throws "error".
  t_tf_bitmap(int width, int height);

  uint8_t* row(int y) { return rows_[size_t(y + 1)].get() + BPP; }
  const uint8_t* row(int y) const { return rows_[size_t(y + 1)].get() + BPP; }
  uint8_t* pixel(int x, int y) { return row(y) + x * BPP; }
  const uint8_t* pixel(int x, int y) const { return row(y) + x * BPP; }

  const int width, height;

private:
  std::vector<std::unique_ptr<uint8_t[]>> rows_;
};

extern template class t_tf_bitmap<4>;
extern template class t_tf_bitmap<2>;

using tf_bitmap = t_tf_bitmap<pixel_bytes>;

}  // namespace paint
