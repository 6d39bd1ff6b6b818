// PNG files. Reading takes the stored values as they are, as a paint program
// must: every colour type and depth arrives as 8-bit B, G, R (16-bit samples
// rounded to 8 bits, palettes and grey expanded), with alpha for files that
// carry alpha or a transparency chunk, interlaced files combined, and no gamma
// or colour-space conversion whatever chunks the file has. libpng decodes the
// rows as stored, but for 16-bit samples, which it rounds to 8 bits; the rows
// are converted here, so that an interlaced file's rows can wait for its last
// pass at their own depth (at most 8 bits a sample). Writing goes through
// libpng's simplified interface.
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

// What libpng hands over of a file: its rows as stored (the interlace
// combined, 16-bit samples rounded to 8 bits, nothing else changed), and how
// their samples become the 8-bit B, G, R and alpha the receiver takes.
struct png_layout {
  int width = 0;
  int depth = 0;     // bits a sample: 1, 2, 4 or 8
  int colour = 0;    // PNG_COLOR_TYPE_*
  int channels = 0;  // samples a pixel
  bool alpha = false;  // an alpha channel, or a transparency chunk
  // A palette's colours, black past the file's entries (as libpng keeps
  // them), and their alpha from the transparency chunk, 255 past its entries.
  png_color palette[256] = {};
  uint8_t palette_alpha[256] = {};
  // Grey or RGB with a transparency chunk: pixels of this colour (samples at
  // the file's depth, the chunk's values cut to it) are clear, the rest opaque.
  bool keyed = false;
  unsigned key[3] = {0, 0, 0};
};

// Sample i of a stored row, counted over the row's samples.
inline unsigned sample_at(const uint8_t* row, size_t i, int depth) {
  if (depth == 8) return row[i];
  const size_t bit = i * size_t(depth);
  return (row[bit / 8] >> (8 - depth - int(bit % 8))) & ((1u << depth) - 1);
}

// A sample at 8 bits: a small depth's v × 255 / (2^depth − 1).
inline uint8_t to_8_bits(unsigned v, int depth) {
  switch (depth) {
    case 1: return uint8_t(v * 255);
    case 2: return uint8_t(v * 85);
    case 4: return uint8_t(v * 17);
    default: return uint8_t(v);
  }
}

// One stored row to width B, G, R pixels and, for rows with alpha, width
// alpha bytes. Grey fills the three colours; a palette index picks its entry.
void convert_row(const png_layout& l, const uint8_t* in, uint8_t* bgr, uint8_t* alpha) {
  const int w = l.width;
  if (l.depth == 8 && l.colour == PNG_COLOR_TYPE_RGB) {
    for (int x = 0; x < w; ++x, in += 3, bgr += 3) {
      bgr[0] = in[2], bgr[1] = in[1], bgr[2] = in[0];
      if (alpha) alpha[x] = in[0] == l.key[0] && in[1] == l.key[1] && in[2] == l.key[2] ? 0 : 255;
    }
    return;
  }
  if (l.depth == 8 && l.colour == PNG_COLOR_TYPE_RGB_ALPHA) {
    for (int x = 0; x < w; ++x, in += 4, bgr += 3) bgr[0] = in[2], bgr[1] = in[1], bgr[2] = in[0], alpha[x] = in[3];
    return;
  }
  const bool colour = (l.colour & PNG_COLOR_MASK_COLOR) != 0;
  for (int x = 0; x < w; ++x, bgr += 3) {
    const size_t s = size_t(x) * size_t(l.channels);
    if (l.colour == PNG_COLOR_TYPE_PALETTE) {
      const unsigned i = sample_at(in, s, l.depth);
      bgr[0] = l.palette[i].blue, bgr[1] = l.palette[i].green, bgr[2] = l.palette[i].red;
      if (alpha) alpha[x] = l.palette_alpha[i];
      continue;
    }
    const unsigned r = sample_at(in, s, l.depth);
    const unsigned g = colour ? sample_at(in, s + 1, l.depth) : r;
    const unsigned b = colour ? sample_at(in, s + 2, l.depth) : r;
    bgr[0] = to_8_bits(b, l.depth), bgr[1] = to_8_bits(g, l.depth), bgr[2] = to_8_bits(r, l.depth);
    if (!alpha) continue;
    if (l.keyed)
      alpha[x] = r == l.key[0] && (!colour || (g == l.key[1] && b == l.key[2])) ? 0 : 255;
    else
      alpha[x] = to_8_bits(sample_at(in, s + size_t(l.channels) - 1, l.depth), l.depth);
  }
}

// The layout in which the rows of the file whose header libpng has read are
// handed over. 16-bit samples come rounded to 8 bits (see read_png), and a
// 16-bit file's transparent colour, which only its full samples tell, as an
// alpha channel that libpng adds before rounding.
png_layout layout_of(png_structp png, png_infop info, int width, int depth, int colour) {
  png_layout l;
  l.width = width;
  l.depth = std::min(depth, 8);
  l.colour = colour;
  l.channels = png_get_channels(png, info);
  png_colorp palette = nullptr;
  int entries = 0;
  if (png_get_PLTE(png, info, &palette, &entries) && palette)
    std::memcpy(l.palette, palette, sizeof(png_color) * size_t(std::clamp(entries, 0, 256)));
  std::memset(l.palette_alpha, 255, sizeof l.palette_alpha);
  png_bytep trans = nullptr;
  int trans_count = 0;
  png_color_16p trans_colour = nullptr;
  if (png_get_valid(png, info, PNG_INFO_tRNS) && png_get_tRNS(png, info, &trans, &trans_count, &trans_colour)) {
    l.alpha = true;
    if (colour == PNG_COLOR_TYPE_PALETTE) {
      if (trans) std::memcpy(l.palette_alpha, trans, size_t(std::clamp(trans_count, 0, 256)));
    } else if (depth == 16) {
      l.colour |= PNG_COLOR_MASK_ALPHA;
      l.channels++;
    } else if (trans_colour) {
      const unsigned mask = (1u << depth) - 1;
      l.keyed = true;
      if (colour & PNG_COLOR_MASK_COLOR)
        l.key[0] = trans_colour->red & mask, l.key[1] = trans_colour->green & mask,
        l.key[2] = trans_colour->blue & mask;
      else
        l.key[0] = trans_colour->gray & mask;
    }
  }
  if (colour & PNG_COLOR_MASK_ALPHA) l.alpha = true;
  return l;
}

// The buffers of one read, owned by the caller of the libpng part (whose
// frame libpng may leave by longjmp).
struct png_buffers {
  std::unique_ptr<uint8_t[]> stored;  // rows as stored: one, or an interlaced file's every row
  std::unique_ptr<uint8_t[]> band;    // a band of B, G, R rows
  std::unique_ptr<uint8_t[]> alpha;   // its alpha rows
  png_layout layout;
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
  const int w = int(width), h = int(height);
  buffers.layout = layout_of(png, info, w, depth, colour);
  const png_layout& layout = buffers.layout;
  // 16-bit samples are rounded to 8 bits as each row (or pass row) is
  // decoded, before an interlaced file's rows are held: round(v × 255 /
  // 65535), where stripping the low byte would truncate.
  if (depth == 16) {
    png_set_scale_16(png);
    if (layout.colour != colour) png_set_tRNS_to_alpha(png);
  }
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t stored_row = (size_t(w) * size_t(layout.channels) * size_t(layout.depth) + 7) / 8;
  if (png_get_rowbytes(png, info) != stored_row) return image_read::failed;

  // An interlaced file fills every row once a pass, so its rows are held
  // whole, at the file's own depth or 8 bits a sample, whichever is less (a
  // 1-bit picture in an eighth of a byte a pixel), until the last pass
  // finishes them; otherwise one row is held. Finished rows are converted a
  // band at a time.
  const bool whole = passes > 1;
  buffers.stored.reset(new (std::nothrow) uint8_t[stored_row * (whole ? size_t(h) : 1)]);
  buffers.band.reset(new (std::nothrow) uint8_t[size_t(w) * 3 * image_band_rows]);
  if (layout.alpha) buffers.alpha.reset(new (std::nothrow) uint8_t[size_t(w) * image_band_rows]);
  if (!buffers.stored || !buffers.band || (layout.alpha && !buffers.alpha)) return image_read::failed;
  // A pass of samples smaller than a byte writes its pixels' bits into bytes
  // that later passes complete: they start as zeros, not as whatever the
  // memory held.
  if (whole && layout.depth < 8) std::memset(buffers.stored.get(), 0, stored_row * size_t(h));
  for (int pass = 0; pass < passes; ++pass) {
    // Rows are final once the last pass has been over them.
    const bool last = pass == passes - 1;
    if (last && !out.start(w, h, layout.alpha)) return image_read::stopped;
    for (int y = 0; y < h; ++y) {
      if (!last && y % image_band_rows == 0 && !out.busy()) return image_read::stopped;
      uint8_t* stored = buffers.stored.get() + (whole ? size_t(y) * stored_row : 0);
      png_read_row(png, stored, nullptr);
      if (!last) continue;
      const int i = y % image_band_rows;
      convert_row(layout, stored, buffers.band.get() + size_t(i) * size_t(w) * 3,
                  layout.alpha ? buffers.alpha.get() + size_t(i) * size_t(w) : nullptr);
      if (i != image_band_rows - 1 && y != h - 1) continue;
      if (!out.rows(y - i, i + 1, buffers.band.get(), std::ptrdiff_t(w) * 3, layout.alpha ? buffers.alpha.get() : nullptr,
                    w))
        return image_read::stopped;
    }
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
