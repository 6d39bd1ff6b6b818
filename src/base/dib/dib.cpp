/*
 * Creates 24 and 32 bit pixel buffers as DIB sections and fills, recolours, scrolls, flips and
 * copies their rows. The view holds plain pointers and a size, and can be attached to pixels owned
 * elsewhere; c_dib24 and c_dib32b own their header and bitmap. Rows are found through the stride,
 * so set_size has to follow each change of width.
 */
#include "base/dib/dib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/errors.h"

namespace paint {

namespace {

bool create_section(BITMAPINFO* info, int w, int h, int bits_per_pixel, HBITMAP& bitmap,
                    unsigned char*& bits) {
  // An object gets one section: a second create ends in throw_error, while one that failed left
  // the handle null and may be tried again.
  if (bitmap) throw_error();
  std::memset(info, 0, sizeof(BITMAPINFO));
  BITMAPINFOHEADER& hd = info->bmiHeader;
  hd.biSize = 40;
  hd.biWidth = w;
  hd.biHeight = h;
  hd.biPlanes = 1;
  hd.biBitCount = uint16_t(bits_per_pixel);
  hd.biCompression = BI_RGB;
  void* p = nullptr;
  bitmap = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &p, nullptr, 0);
  bits = static_cast<unsigned char*>(p);
  return bitmap != nullptr;
}

}  // namespace

void c_dib_view::set_size(int w, int h) {
  width = w;
  height = h;
  // Rounds the row up to a multiple of 4 bytes: 5 pixels of 3 bytes are 15, so the stride is 16.
  // The 64-bit product keeps a large width from overflowing before the rounding.
  stride = int((int64_t(bytes_per_pixel) * w + 3) & ~int64_t(3));
}

void c_dib_view::attach(BITMAPINFO* bmi, void* pixels) {
  info = bmi;
  bits = static_cast<unsigned char*>(pixels);
  // The header's bit count is not consulted; the stride follows the view's own bytes_per_pixel.
  set_size(bmi->bmiHeader.biWidth, bmi->bmiHeader.biHeight);
}

void c_dib_view::flip_vertical() {
  if (height < 0) height = -height;
  if (!bits) return;
  std::vector<unsigned char> tmp(static_cast<size_t>(stride));
  // With 5 rows, 0 and 4 then 1 and 3 change places, and row 2 stays.
  for (int a = 0, b = height - 1; a < b; ++a, --b) {
    unsigned char* ra = bits + int64_t(stride) * a;
    unsigned char* rb = bits + int64_t(stride) * b;
    std::memcpy(tmp.data(), ra, size_t(stride));
    std::memcpy(ra, rb, size_t(stride));
    std::memcpy(rb, tmp.data(), size_t(stride));
  }
}

void c_dib24_base::fill(int r, int g, int b) {
  if (!bits) return;
  for (int y = 0; y < height; ++y) {
    unsigned char* p = get_ptr(0, y);
    for (int x = 0; x < width; ++x, p += 3) {
      p[0] = uint8_t(b);
      p[1] = uint8_t(g);
      p[2] = uint8_t(r);
    }
  }
}

void c_dib24_base::replace_color(uint32_t new_color, uint32_t old_color) {
  if (!bits) return;
  // Colours carry red in the low byte while pixels are stored blue first: 0x0000FF is red and
  // matches the bytes 0, 0, 255.
  uint8_t ob = uint8_t(old_color >> 16), og = uint8_t(old_color >> 8), orr = uint8_t(old_color);
  uint8_t nb = uint8_t(new_color >> 16), ng = uint8_t(new_color >> 8), nr = uint8_t(new_color);
  for (int y = 0; y < height; ++y) {
    unsigned char* p = get_ptr(0, y);
    for (int x = 0; x < width; ++x, p += 3) {
      if (p[0] == ob && p[1] == og && p[2] == orr) {
        p[0] = nb;
        p[1] = ng;
        p[2] = nr;
      }
    }
  }
}

void c_dib24_base::scroll(int dx, int dy) {
  // A shift of the full width or height or more leaves the image as it is, and so do the pixels a
  // smaller shift uncovers keep their old values.
  if (!bits || std::abs(dx) >= width || std::abs(dy) >= height || (dx == 0 && dy == 0)) return;
  size_t len = size_t(width - std::abs(dx)) * 3;
  int from_x = dx >= 0 ? 0 : -dx;
  int to_x = dx >= 0 ? dx : 0;
  // Rows are taken in the order that reads each source row before it is overwritten: from the
  // first when moving to lower rows, from the last otherwise. With dy = 0 source and target share
  // a row, hence memmove.
  if (dy < 0) {
    for (int j = 0; j - dy < height; ++j)
      std::memmove(get_ptr(to_x, j), get_ptr(from_x, j - dy), len);
  } else {
    for (int k = 0; height - 1 - dy - k >= 0; ++k)
      std::memmove(get_ptr(to_x, height - 1 - k), get_ptr(from_x, height - 1 - dy - k), len);
  }
}

void c_dib24_base::copy_rect(const c_dib24_base& src, int x, int y, int w, int h) {
  if (!bits || !src.bits) return;
  // The rectangle has the same position in both images and is clipped to both: x = -2 with w = 5
  // copies columns 0 to 2.
  int x0 = std::max(x, 0), x1 = std::min({width, src.width, x + w});
  int y0 = std::max(y, 0), y1 = std::min({height, src.height, y + h});
  if (x0 >= x1 || y0 >= y1) return;
  for (int j = y0; j < y1; ++j)
    std::memcpy(get_ptr(x0, j), src.get_ptr(x0, j), size_t(x1 - x0) * 3);
}

c_dib24::c_dib24() : header_(new BITMAPINFO{}) { info = header_.get(); }

c_dib24::~c_dib24() {
  // Deleting the bitmap frees its pixels too, so a view attached to them must not be used
  // afterwards.
  if (bitmap_) DeleteObject(bitmap_);
}

bool c_dib24::create(int w, int h) {
  bool ok = create_section(header_.get(), w, h, 24, bitmap_, bits);
  set_size(w, h);
  return ok;
}

c_dib32b::c_dib32b() : header_(new BITMAPINFO{}) { info = header_.get(); }

c_dib32b::~c_dib32b() {
  if (bitmap_) DeleteObject(bitmap_);
}

bool c_dib32b::create(int w, int h) {
  bool ok = create_section(header_.get(), w, h, 32, bitmap_, bits);
  // The size is set even if the section failed; bits is null then.
  set_size(w, h);
  return ok;
}

}  // namespace paint
