/*
 * Allocates the zeroed, bordered buffer behind both pixel sizes, four and two bytes, and frees it.
 */
#include "raster/bitmap/bitmap2.h"

#include <cstring>

#include "platform/core/errors.h"
#include "platform/core/kv_alloc.h"

namespace paint {

template <int C>
c_bitmap2<unsigned char, C>::c_bitmap2(int w, int h) : width(w), height(h) {
  if (w < 0 || h < 0) throw_error("error");
  stride = (std::ptrdiff_t(w) + 2) * C;
  length = std::size_t(stride) * (std::size_t(h) + 2);
  buffer = static_cast<unsigned char*>(kv_alloc(length));
  std::memset(buffer, 0, length);
  // Skips the border row and one border pixel: width 3 with C = 4 gives stride 20, offset 24.
  origin = buffer + stride + C;
}

template <int C>
c_bitmap2<unsigned char, C>::~c_bitmap2() {
  kv_free(buffer);
}

template class c_bitmap2<unsigned char, 4>;
template class c_bitmap2<unsigned char, 2>;

}  // namespace paint
