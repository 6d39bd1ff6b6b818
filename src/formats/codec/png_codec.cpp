// PNG through libpng's simplified interface: every colour type and depth is
// delivered as 8-bit B, G, R, with alpha for files that carry alpha or
// transparency.
#include <png.h>

#include <cstring>
#include <memory>
#include <new>

#include "formats/codec/codecs.h"

namespace paint {

bool decode_png(std::FILE* f, c_image_data& img) {
  // Clearing first means that the early returns below leave an empty image, not the pixels of an
  // earlier decode.
  img.clear();
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_stdio(&png, f)) return false;
  // libpng keeps its read state behind png from the begin call on; the guard frees it on whichever
  // return ends the function.
  struct release {
    png_image* p;
    ~release() { png_image_free(p); }
  } guard{&png};

  // The sides are checked before any pixel memory is requested, and still as unsigned numbers, so
  // a huge value is refused before the narrowing to int.
  if (png.width < 1 || png.height < 1 || png.width > uint32_t(image_max_side) ||
      png.height > uint32_t(image_max_side))
    return false;
  int w = int(png.width), h = int(png.height);
  bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  if (!img.allocate(w, h, alpha)) return false;

  if (!alpha) {
    png.format = PNG_FORMAT_BGR;
    // A negative stride asks for bottom-up rows, which is how the image is kept.
    if (!png_image_finish_read(&png, nullptr, img.bits.get(), -img.stride, nullptr)) {
      img.clear();
      return false;
    }
    return true;
  }

  png.format = PNG_FORMAT_BGRA;
  // The image keeps colour and alpha in separate planes while libpng delivers them interleaved, so
  // the pixels pass through a temporary top-down buffer.
  std::unique_ptr<uint8_t[]> bgra(new (std::nothrow) uint8_t[size_t(w) * size_t(h) * 4]);
  if (!bgra || !png_image_finish_read(&png, nullptr, bgra.get(), w * 4, nullptr)) {
    img.clear();
    return false;
  }
  // Pixel x = 2 sits at bytes 8 to 11 of its row: the first three go to out[6] to out[8], the
  // fourth to a[2].
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = bgra.get() + size_t(y) * size_t(w) * 4;
    uint8_t* out = img.row(y);
    uint8_t* a = img.alpha_row(y);
    for (int x = 0; x < w; ++x, s += 4) {
      out[3 * x] = s[0];
      out[3 * x + 1] = s[1];
      out[3 * x + 2] = s[2];
      a[x] = s[3];
    }
  }
  return true;
}

bool encode_png(std::FILE* f, const c_image_data& img) {
  if (img.empty()) return false;
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = uint32_t(img.width);
  png.height = uint32_t(img.height);
  bool ok;
  if (!img.alpha) {
    png.format = PNG_FORMAT_BGR;
    // The negative stride matches the bottom-up rows in img.bits, so the file gets its top row
    // first.
    ok = png_image_write_to_stdio(&png, f, 0, img.bits.get(), -img.stride, nullptr) != 0;
  } else {
    png.format = PNG_FORMAT_BGRA;
    size_t row = size_t(img.width) * 4;
    std::unique_ptr<uint8_t[]> bgra(new (std::nothrow) uint8_t[row * size_t(img.height)]);
    // No libpng call has run on png yet, so this return has nothing to free.
    if (!bgra) return false;
    for (int y = 0; y < img.height; ++y) {
      uint8_t* d = bgra.get() + row * size_t(y);
      const uint8_t* s = img.row(y);
      const uint8_t* a = img.alpha_row(y);
      for (int x = 0; x < img.width; ++x, d += 4) {
        d[0] = s[3 * x];
        d[1] = s[3 * x + 1];
        d[2] = s[3 * x + 2];
        d[3] = a[x];
      }
    }
    ok = png_image_write_to_stdio(&png, f, 0, bgra.get(), int(row), nullptr) != 0;
  }
  png_image_free(&png);
  return ok;
}

}  // namespace paint
