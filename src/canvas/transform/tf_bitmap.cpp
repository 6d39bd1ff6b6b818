/*
 * Allocates the bordered bitmap as separate zeroed rows, for pixels of 4 and 2 bytes.
 */
#include "canvas/transform/tf_bitmap.h"

#include <new>

#include "platform/core/errors.h"

namespace paint {

template <int BPP>
t_tf_bitmap<BPP>::t_tf_bitmap(int width, int height) : width(width), height(height) {
  if (width < 0 || height < 0) throw_error();
  // The extra two pixels are the left and right border: width 64 at 4 bytes takes 264 bytes.
  const size_t row_bytes = size_t(width + 2) * BPP;
  rows_.reserve(size_t(height) + 2);
  for (int y = 0; y < height + 2; y++) {
    uint8_t* row = new (std::nothrow) uint8_t[row_bytes]();
    if (!row) throw_error();
    rows_.emplace_back(row);
  }
}

template class t_tf_bitmap<4>;
template class t_tf_bitmap<2>;

}  // namespace paint
