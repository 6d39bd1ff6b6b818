// PNG files. Reading takes the stored values as they are, as a paint program
// must: every colour type and depth arrives as 8-bit B, G, R (16-bit samples
// rounded to 8 bits, palettes and grey expanded), with alpha for files that
// carry alpha or a transparency chunk, interlaced files combined, and no gamma
// or colour-space conversion whatever chunks the file has. Writing goes
// through libpng's simplified interface.
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "codec/codecs.h"

namespace paint {

namespace {

// libpng reports errors by calling this, which must not return; warnings are
// dropped (a damaged ancillary chunk still gives the image).
[[noreturn]] void png_failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_warned(png_structp, png_const_charp) {}

// The read structures of one file, released however the read ends.
struct png_reader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_reader() {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_warned);
    if (png) info = png_create_info_struct(png);
  }
  ~png_reader() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
  png_reader(const png_reader&) = delete;
  png_reader& operator=(const png_reader&) = delete;
};

// The libpng part of the read. A libpng error comes back here through
// longjmp, so this frame holds nothing with a destructor: the image and the
// B, G, R, A rows of an image with alpha belong to the caller.
bool read_png(png_structp png, png_infop info, std::FILE* f, c_image_data& img,
              std::unique_ptr<uint8_t[]>& bgra) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, image_max_side, image_max_side);
  png_init_io(png, f);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
  if (width < 1 || height < 1 || width > png_uint_32(image_max_side) || height > png_uint_32(image_max_side))
    return false;
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  const bool alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || transparency;

  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (!(colour & PNG_COLOR_MASK_COLOR) && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (transparency) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_scale_16(png);  // rounds, where stripping would truncate
  if (!(colour & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const int w = int(width), h = int(height), channels = alpha ? 4 : 3;
  if (png_get_rowbytes(png, info) != size_t(w) * size_t(channels)) return false;
  if (!img.allocate(w, h, alpha)) return false;

  // An interlaced file fills every row once a pass, so the rows it is read
  // into must hold the whole image: the image's own rows, or a B, G, R, A
  // copy split into colour and alpha afterwards.
  if (alpha) {
    bgra.reset(new (std::nothrow) uint8_t[size_t(w) * size_t(h) * 4]);
    if (!bgra) return false;
  }
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < h; ++y)
      png_read_row(png, alpha ? bgra.get() + size_t(y) * size_t(w) * 4 : img.row(y), nullptr);
  if (!alpha) return true;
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

}  // namespace

bool decode_png(std::FILE* f, c_image_data& img) {
  img.clear();
  png_reader reader;
  if (!reader.info) return false;
  std::unique_ptr<uint8_t[]> bgra;
  if (!read_png(reader.png, reader.info, f, img, bgra)) {
    img.clear();
    return false;
  }
  return true;
}

bool encode_png_rows(std::FILE* f, const c_bgr_rows& rows) {
  if (!rows.top || rows.width < 1 || rows.height < 1) return false;
  const std::ptrdiff_t row_bytes = std::ptrdiff_t(rows.width) * 3;
  const std::ptrdiff_t step = rows.height > 1 ? rows.row_step : row_bytes;
  if (std::abs(step) < row_bytes || std::abs(step) > std::numeric_limits<png_int_32>::max()) return false;
  // The writer takes the row lowest in memory and a negative stride for
  // bottom-up rows.
  const uint8_t* lowest = step < 0 ? rows.top + (rows.height - 1) * step : rows.top;
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = uint32_t(rows.width);
  png.height = uint32_t(rows.height);
  png.format = PNG_FORMAT_BGR;
  const bool ok = png_image_write_to_stdio(&png, f, 0, lowest, png_int_32(step), nullptr) != 0;
  png_image_free(&png);
  return ok;
}

bool encode_png(std::FILE* f, const c_image_data& img) {
  if (img.empty()) return false;
  if (!img.alpha) return encode_png_rows(f, {img.width, img.height, img.row(0), -std::ptrdiff_t(img.stride)});
  size_t row = size_t(img.width) * 4;
  std::unique_ptr<uint8_t[]> bgra(new (std::nothrow) uint8_t[row * size_t(img.height)]);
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
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = uint32_t(img.width);
  png.height = uint32_t(img.height);
  png.format = PNG_FORMAT_BGRA;
  const bool ok = png_image_write_to_stdio(&png, f, 0, bgra.get(), png_int_32(row), nullptr) != 0;
  png_image_free(&png);
  return ok;
}

}  // namespace paint
