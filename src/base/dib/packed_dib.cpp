/*
 * Checks the layout of a packed DIB and presents it as the bottom-up image that c_dib_view
 * expects. parse_packed_dib fills a c_packed_dib whose pointers lead into the caller's block;
 * c_packed_dib_view then builds a fresh header from it and copies the rows only if they must be
 * reversed. attach comes last and lends that memory to a view.
 */
#include "base/dib/packed_dib.h"

#include <cstring>

#include "base/dib/dib.h"

namespace paint {

namespace {

constexpr int max_side = 30000;

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
int32_t sle32(const uint8_t* p) { return int32_t(le32(p)); }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

bool parse_packed_dib(const void* data, size_t size, c_packed_dib& out) {
  if (!data || size < 4) return false;
  const auto* block = static_cast<const uint8_t*>(data);
  const uint64_t header = le32(block);
  // An accepted header is at least 40 bytes and lies inside the block, so the field reads below,
  // which end at byte 36, stay in bounds.
  if ((header != 40 && header != 108 && header != 124) || header > size) return false;
  const int32_t width = sle32(block + 4);
  const int32_t height = sle32(block + 8);
  const int bits = le16(block + 14);
  const uint32_t compression = le32(block + 16);
  const uint32_t used = le32(block + 32);
  if (width < 1 || width > max_side || height == 0 || height < -max_side || height > max_side) return false;
  if (compression != 0 && compression != 3) return false;
  if (used > 256) return false;
  if (bits < 1 || bits > 32) return false;
  uint64_t offset = header;
  uint64_t colour_count = 0;
  // Zero colours used means the full table of 256.
  if (bits == 8) colour_count = used == 0 ? 256 : used;
  const uint64_t table = offset;
  offset += colour_count * 4;
  // Behind the larger headers the masks are part of the header itself.
  if (compression == 3 && header == 40) offset += 12;
  const uint64_t rows = uint64_t(height < 0 ? -int64_t(height) : height);
  // Bits are rounded up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 words, 16 bytes.
  const uint64_t stride = (uint64_t(width) * uint64_t(bits) + 31) / 32 * 4;
  // The first test keeps size - offset from wrapping below zero in the second.
  if (offset > size || stride * rows > size - offset) return false;
  out.width = width;
  out.height = int(rows);
  out.top_down = height < 0;
  out.bits_per_pixel = bits;
  out.stride = int64_t(stride);
  out.pixels = block + offset;
  out.colours = colour_count ? block + table : nullptr;
  out.colour_count = int(colour_count);
  return true;
}

c_packed_dib_view::c_packed_dib_view(const c_packed_dib& dib)
    : info_(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = dib.width;
  h.biHeight = dib.height;
  h.biPlanes = 1;
  h.biBitCount = uint16_t(dib.bits_per_pixel);
  h.biCompression = BI_RGB;
  h.biClrUsed = uint32_t(dib.colour_count);
  std::memcpy(info_.data(), &h, sizeof h);
  // A table shorter than 256 entries leaves the rest zero from the vector's fill.
  if (dib.colours) std::memcpy(info_.data() + sizeof h, dib.colours, size_t(dib.colour_count) * 4);
  if (!dib.top_down) {
    bits_ = const_cast<uint8_t*>(dib.pixels);
    return;
  }
  const size_t stride = size_t(dib.stride);
  rows_.resize(stride * size_t(dib.height));
  // With 3 rows, row 0 of the block lands in slot 2 and row 2 in slot 0.
  for (int y = 0; y < dib.height; y++)
    std::memcpy(rows_.data() + stride * size_t(dib.height - 1 - y), dib.pixels + stride * size_t(y), stride);
  bits_ = rows_.data();
}

void c_packed_dib_view::attach(c_dib_view& view) {
  // The view gets pointers into this object, which must therefore outlive the view's use of them.
  view.attach(reinterpret_cast<BITMAPINFO*>(info_.data()), bits_);
}

}  // namespace paint
