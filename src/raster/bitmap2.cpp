/*
 * Allocates and frees a zeroed buffer of four-byte pixels with a one-pixel border, rejecting
 * negative sizes before taking memory.
 */
#include "raster/bitmap2.h"

#include <cstring>

#include "platform/core/errors.h"
#include "platform/core/kv_alloc.h"

namespace paint {

c_bitmap2<unsigned char, 4>::c_bitmap2(int w, int h) : width(w), height(h) {
  if (w < 0 || h < 0) throw_error("error");
  stride = (std::ptrdiff_t(w) + 2) * 4;
  length = std::size_t(stride) * (std::size_t(h) + 2);
  buffer = static_cast<unsigned char*>(kv_alloc(length));
  std::memset(buffer, 0, length);
  // Skips one border row and one border pixel.
  origin = buffer + stride + 4;
}

c_bitmap2<unsigned char, 4>::~c_bitmap2() { kv_free(buffer); }

}  // namespace paint
