/*
 * Turns a block of raw bytes into pixels on the picture's current layer. The size check is the
 * gate for all that follows: once it passes, the header and width * height * 4 bytes are known to
 * be present, so the copy does no bounds checks on its source. The pixels pass through a temporary
 * dib, which is then pasted into the layer.
 */
#include "app/services/image_block.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/dib/dib.h"
#include "picture/layer.h"
#include "picture/selection/layer_transfer.h"
#include "picture/pic.h"

namespace paint {

namespace {

// Assembled byte by byte, so p needs no alignment and the host's byte order does not matter: 00 01
// 00 00 gives 256. The unsigned casts keep a high top byte from being shifted into an int's sign
// bit.
int32_t read_le32(const unsigned char* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Copies the rows and columns both images have, 4 bytes a pixel, row 0 at
// the top of each.
void copy_image_block_to_dib(const unsigned char* pixels, int width, int height, c_dib32b& dib) {
  const int rows = std::min(height, dib.height), cols = std::min(width, dib.width);
  // The source advances by the block's full width, not by cols, or rows would slant when the dib
  // is narrower. The offset is computed in size_t because it can reach about 3.6 billion, beyond a
  // 32-bit int.
  for (int y = 0; y < rows; ++y)
    std::memcpy(dib.get_ptr(0, y), pixels + std::size_t(y) * std::size_t(width) * 4, std::size_t(cols) * 4);
}

}  // namespace

bool read_image_block_size(const void* data, std::size_t size, int& width, int& height) {
  if (!data || size < kImageBlockHeader) return false;
  const auto* bytes = static_cast<const unsigned char*>(data);
  const int32_t w = read_le32(bytes + 4), h = read_le32(bytes + 8);
  // Tested while still signed, so a negative side is refused before the cast to unsigned could
  // make it huge.
  if (w < 1 || h < 1 || w > kImageBlockMaxSide || h > kImageBlockMaxSide) return false;
  // At most 30000 * 30000 * 4 + 272: well inside 64 bits.
  const uint64_t needed = kImageBlockHeader + uint64_t(w) * uint64_t(h) * 4;
  if (uint64_t(size) < needed) return false;
  // Stored only after the last check, so a refused block leaves the caller's values as they were.
  width = w;
  height = h;
  return true;
}

bool paste_image_block(Pic* picture, const void* data, std::size_t size) {
  int width = 0, height = 0;
  if (!picture || !read_image_block_size(data, size, width, height)) return false;
  Layer* layer = picture->get_current_layer();
  if (!layer) return false;
  c_dib32b dib;
  if (!dib.create(width, height)) return false;
  copy_image_block_to_dib(static_cast<const unsigned char*>(data) + kImageBlockHeader, width, height, dib);
  paste_dib32_into_layer(picture->tile_mgr, layer, 0, 0, dib.width, dib.height, dib, 0, 0, true);
  picture->refresh_layer_tiles(layer);
  picture->set_current_clayer(layer);
  return true;
}

}  // namespace paint
