// PNG files. Reading takes the stored values as they are, as a paint program
// must: every colour type and depth arrives as 8-bit B, G, R (16-bit samples
// rounded to 8 bits, palettes and grey expanded), with alpha for files that
// carry alpha or a transparency chunk, interlaced files combined, and no gamma
// or colour-space conversion whatever chunks the file has. Writing goes
// through libpng's simplified interface.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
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

// The buffers of one read, owned by the caller of the libpng part (whose
// frame libpng may leave by longjmp).
struct png_buffers {
  std::unique_ptr<uint8_t[]> band;   // a band of B, G, R rows
  std::unique_ptr<uint8_t[]> alpha;  // its alpha rows
  std::unique_ptr<uint8_t[]> read;   // what libpng writes: one row, or an interlaced file's every row
};

// Deflate codes at best 258 repeated bytes in two bits, so a file's data
// holds at least 1/1032 of the bytes it inflates to.
constexpr int64_t best_deflate_ratio = 1032;

// The libpng part of the read. A libpng error comes back here through
// longjmp, so this frame holds nothing with a destructor: the buffers belong
// to the caller.
image_read read_png(png_structp png, png_infop info, std::FILE* f, c_image_rows& out, png_buffers& buffers) {
  if (setjmp(png_jmpbuf(png))) return image_read::failed;
  png_set_user_limits(png, image_max_side, image_max_side);
  png_init_io(png, f);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
  if (width < 1 || height < 1 || width > png_uint_32(image_max_side) || height > png_uint_32(image_max_side))
    return image_read::failed;
  // The pixels as stored, before any filter byte, against what is left of
  // the file: a header that claims more than its data can inflate to is
  // refused before anything is allocated.
  const int64_t stored_bits = int64_t(width) * int64_t(height) * png_get_channels(png, info) * depth;
  if (bytes_left(f) * best_deflate_ratio < stored_bits / 8) return image_read::failed;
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
  const size_t row_bytes = size_t(w) * size_t(channels);
  if (png_get_rowbytes(png, info) != row_bytes) return image_read::failed;

  // An interlaced file fills every row once a pass, so the rows it is read
  // into must hold the whole image; otherwise rows are read one at a time
  // into the band (through one row when alpha has to be split off).
  const bool whole = passes > 1;
  if (alpha || whole) {
    buffers.read.reset(new (std::nothrow) uint8_t[row_bytes * (whole ? size_t(h) : 1)]);
    if (!buffers.read) return image_read::failed;
  }
  buffers.band.reset(new (std::nothrow) uint8_t[size_t(w) * 3 * image_band_rows]);
  if (alpha) buffers.alpha.reset(new (std::nothrow) uint8_t[size_t(w) * image_band_rows]);
  if (!buffers.band || (alpha && !buffers.alpha)) return image_read::failed;
  if (whole)
    for (int pass = 0; pass < passes; ++pass)
      for (int y = 0; y < h; ++y) {
        if (y % image_band_rows == 0 && !out.busy()) return image_read::stopped;
        png_read_row(png, buffers.read.get() + size_t(y) * row_bytes, nullptr);
      }
  if (!out.start(w, h, alpha)) return image_read::stopped;
  for (int y0 = 0; y0 < h; y0 += image_band_rows) {
    const int count = std::min(image_band_rows, h - y0);
    for (int i = 0; i < count; ++i) {
      uint8_t* bgr = buffers.band.get() + size_t(i) * size_t(w) * 3;
      if (!alpha && !whole) {
        png_read_row(png, bgr, nullptr);
        continue;
      }
      const uint8_t* s = buffers.read.get() + (whole ? size_t(y0 + i) * row_bytes : 0);
      if (!whole) png_read_row(png, buffers.read.get(), nullptr);
      if (!alpha) {
        std::memcpy(bgr, s, row_bytes);
        continue;
      }
      uint8_t* a = buffers.alpha.get() + size_t(i) * size_t(w);
      for (int x = 0; x < w; ++x, s += 4) {
        bgr[3 * x] = s[0];
        bgr[3 * x + 1] = s[1];
        bgr[3 * x + 2] = s[2];
        a[x] = s[3];
      }
    }
    if (!out.rows(y0, count, buffers.band.get(), std::ptrdiff_t(w) * 3, alpha ? buffers.alpha.get() : nullptr,
                  w))
      return image_read::stopped;
  }
  return image_read::decoded;
}

}  // namespace

image_read decode_png(std::FILE* f, c_image_rows& out) {
  png_reader reader;
  if (!reader.info) return image_read::failed;
  png_buffers buffers;
  return read_png(reader.png, reader.info, f, out, buffers);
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
