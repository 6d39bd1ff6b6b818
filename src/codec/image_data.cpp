/*
 * Allocates and frees an image's pixel planes, keeping the sizes zero whenever these methods leave
 * bits null.
 */
#include "codec/image_data.h"

#include <cstring>
#include <new>

namespace paint {

bool c_image_data::allocate(int w, int h, bool with_alpha) {
  clear();
  if (w < 1 || h < 1 || w > image_max_side || h > image_max_side) return false;
  // Rounds up to a multiple of 4: w = 5 needs 15 bytes and gets 16.
  int s = (3 * w + 3) & ~3;
  bits.reset(new (std::nothrow) uint8_t[size_t(s) * size_t(h)]);
  if (!bits) return false;
  if (with_alpha) {
    alpha.reset(new (std::nothrow) uint8_t[size_t(w) * size_t(h)]);
    if (!alpha) {
      // empty() tests bits alone, so a failed alpha must drop them too.
      bits.reset();
      return false;
    }
  }
  width = w;
  height = h;
  stride = s;
  return true;
}

bool c_image_data::create_alpha() {
  if (alpha) return true;
  if (!bits) return false;
  alpha.reset(new (std::nothrow) uint8_t[size_t(width) * size_t(height)]);
  // On failure the colour pixels and sizes stay as they were.
  if (!alpha) return false;
  std::memset(alpha.get(), 255, size_t(width) * size_t(height));
  return true;
}

void c_image_data::clear() {
  bits.reset();
  alpha.reset();
  width = height = stride = 0;
}

}  // namespace paint
