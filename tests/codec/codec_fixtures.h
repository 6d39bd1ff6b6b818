// Image files made by the tests themselves: PNG through libpng (the simplified
// writer for grey, palette, RGBA; the regular one for the rest), BMP bytes laid
// out by hand.
#pragma once

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace kvtest {

// Writes a PNG of the given libpng format (PNG_FORMAT_GRAY, PNG_FORMAT_RGBA,
// PNG_FORMAT_RGB_COLORMAP ...) from top-down rows.
inline bool write_png(const std::string& path, int w, int h, uint32_t format,
                      const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& colormap = {}) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = uint32_t(w);
  img.height = uint32_t(h);
  img.format = format;
  if (format & PNG_FORMAT_FLAG_COLORMAP) img.colormap_entries = uint32_t(colormap.size() / 3);
  int ok = png_image_write_to_file(&img, path.c_str(), 0, pixels.data(), 0,
                                   colormap.empty() ? nullptr : colormap.data());
  png_image_free(&img);
  return ok != 0;
}

// Reads a PNG back with libpng: its format flags and RGBA pixels.
inline bool read_png(const std::string& path, uint32_t& file_format, std::vector<uint8_t>& rgba, int& w,
                     int& h) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  file_format = img.format;
  w = int(img.width);
  h = int(img.height);
  img.format = PNG_FORMAT_RGBA;
  rgba.assign(size_t(w) * size_t(h) * 4, 0);
  bool ok = png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr) != 0;
  png_image_free(&img);
  return ok;
}

// A PNG written with libpng's regular interface, for what the simplified
// writer cannot make: any depth and colour type, Adam7 interlacing, a gamma
// chunk, a palette and a transparency chunk.
struct png_file {
  int width = 1, height = 1;
  int depth = 8;
  int colour = PNG_COLOR_TYPE_RGB;
  bool interlaced = false;
  double gamma = 0;                // written as gAMA when not 0
  std::vector<uint8_t> palette;    // R, G, B triples
  std::vector<uint8_t> palette_alpha;
  std::vector<uint16_t> key;       // grey or R, G, B: the transparent colour of a tRNS chunk
  std::vector<uint16_t> samples;   // every channel of every pixel, rows top to bottom
};

inline bool write_png(const std::string& path, const png_file& spec) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const int channels = spec.colour == PNG_COLOR_TYPE_GRAY || spec.colour == PNG_COLOR_TYPE_PALETTE ? 1
                       : spec.colour == PNG_COLOR_TYPE_GRAY_ALPHA                                  ? 2
                       : spec.colour == PNG_COLOR_TYPE_RGB                                         ? 3
                                                                                                   : 4;
  // Samples packed into rows: big-endian at 16 bits, several to a byte below 8.
  const size_t per_row = size_t(spec.width) * size_t(channels);
  std::vector<std::vector<uint8_t>> rows(size_t(spec.height));
  for (int y = 0; y < spec.height; ++y) {
    std::vector<uint8_t>& row = rows[size_t(y)];
    row.assign((per_row * size_t(spec.depth) + 7) / 8, 0);
    for (size_t i = 0; i < per_row; ++i) {
      const uint16_t v = spec.samples[size_t(y) * per_row + i];
      if (spec.depth == 16) {
        row[2 * i] = uint8_t(v >> 8);
        row[2 * i + 1] = uint8_t(v);
      } else {
        const size_t bit = i * size_t(spec.depth);
        row[bit / 8] |= uint8_t(v << (8 - spec.depth - bit % 8));
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  std::vector<png_color> plte;
  for (size_t i = 0; i + 2 < spec.palette.size(); i += 3)
    plte.push_back({spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
  bool ok = false;
  if (info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, f);
    png_set_IHDR(png, info, uint32_t(spec.width), uint32_t(spec.height), spec.depth, spec.colour,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (spec.gamma != 0) png_set_gAMA(png, info, spec.gamma);
    if (!plte.empty()) png_set_PLTE(png, info, plte.data(), int(plte.size()));
    if (!spec.palette_alpha.empty())
      png_set_tRNS(png, info, spec.palette_alpha.data(), int(spec.palette_alpha.size()), nullptr);
    if (!spec.key.empty()) {
      png_color_16 key{};
      key.gray = key.red = spec.key[0];
      if (spec.key.size() == 3) key.green = spec.key[1], key.blue = spec.key[2];
      png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return ok;
}

inline void le16(std::string& s, uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
inline void le32(std::string& s, uint32_t v) {
  le16(s, v & 0xFFFF);
  le16(s, v >> 16);
}

// A BMP with an info header of header_size bytes (40 unless given; from 52 on
// the masks lie inside it, as in the V4 and V5 headers, else after it), the
// compression and masks as given, the palette entries B, G, R, 0 and the rows
// exactly as passed (bottom row first unless the height is negative).
inline std::string make_bmp(int w, int h, int bpp, uint32_t compression, const std::vector<uint32_t>& masks,
                            const std::vector<uint8_t>& palette_bgr, const std::string& rows,
                            uint32_t header_size = 40) {
  std::string pal;
  for (size_t i = 0; i + 2 < palette_bgr.size(); i += 3) {
    pal.append(reinterpret_cast<const char*>(&palette_bgr[i]), 3);
    pal += '\0';
  }
  std::string mask_bytes;
  for (uint32_t m : masks) le32(mask_bytes, m);
  const bool inside = header_size >= 52;
  uint32_t offset = 14 + header_size + uint32_t((inside ? 0 : mask_bytes.size()) + pal.size());
  std::string s = "BM";
  le32(s, offset + uint32_t(rows.size()));
  le32(s, 0);
  le32(s, offset);
  le32(s, header_size);
  le32(s, uint32_t(w));
  le32(s, uint32_t(h));
  le16(s, 1);
  le16(s, uint32_t(bpp));
  le32(s, compression);
  le32(s, uint32_t(rows.size()));
  le32(s, 0);
  le32(s, 0);
  le32(s, uint32_t(pal.size() / 4));
  le32(s, 0);
  if (inside) {
    s += mask_bytes;
    s.resize(14 + header_size, '\0');
    mask_bytes.clear();
  }
  return s + mask_bytes + pal + rows;
}

// A JPEG made by libjpeg: width × height pixels, pixel (x, y) B, G, R as
// `pixel` gives it, sequential or progressive, Huffman or arithmetic coded.
struct jpeg_spec {
  int width = 1, height = 1;
  bool progressive = false;
  bool arithmetic = false;
  int restart_interval = 0;  // MCUs between restart markers, 0 none
  std::function<void(int x, int y, uint8_t* bgr)> pixel = [](int, int, uint8_t* p) { p[0] = p[1] = p[2] = 128; };
};

// Its bytes; empty when libjpeg refuses (a library built without arithmetic
// coding).
inline std::string encode_jpeg(const jpeg_spec& spec) {
  struct trap {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
  } t;
  jpeg_compress_struct c;
  std::memset(&c, 0, sizeof c);
  c.err = jpeg_std_error(&t.mgr);
  t.mgr.error_exit = [](j_common_ptr info) { std::longjmp(reinterpret_cast<trap*>(info->err)->jump, 1); };
  unsigned char* out = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> row(size_t(spec.width) * 3);
  if (setjmp(t.jump)) {
    jpeg_destroy_compress(&c);
    std::free(out);
    return {};
  }
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = JDIMENSION(spec.width);
  c.image_height = JDIMENSION(spec.height);
  c.input_components = 3;
  c.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  if (spec.progressive) jpeg_simple_progression(&c);
  c.arith_code = spec.arithmetic ? TRUE : FALSE;
  c.restart_interval = unsigned(spec.restart_interval);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < spec.width; ++x) spec.pixel(x, int(c.next_scanline), &row[size_t(x) * 3]);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return bytes;
}

// The same file with its frame (SOF marker) claiming width × height; its
// scans stay as they were.
inline std::string claim_jpeg_frame(std::string jpeg, int width, int height) {
  for (size_t i = 2; i + 9 < jpeg.size();) {
    const int marker = uint8_t(jpeg[i + 1]);
    const size_t length = size_t(uint8_t(jpeg[i + 2]) << 8 | uint8_t(jpeg[i + 3]));
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      jpeg[i + 5] = char(height >> 8);
      jpeg[i + 6] = char(height);
      jpeg[i + 7] = char(width >> 8);
      jpeg[i + 8] = char(width);
      break;
    }
    i += 2 + length;
  }
  return jpeg;
}

// An Adam7-interlaced PNG of side × side, 1-bit grey unless another depth and
// colour type are given, every sample 0 (black, and clear where there is
// alpha): the data of its seven passes (each row a filter byte and zero
// samples) deflated as a stream, so that even 30000 × 30000 (109 KB at one
// bit) is made in little memory.
inline std::string blank_interlaced_png(int side, int depth = 1, int colour = PNG_COLOR_TYPE_GRAY) {
  auto be32 = [](std::string& out, uint32_t v) {
    for (int i = 3; i >= 0; --i) out += char((v >> (8 * i)) & 0xFF);
  };
  auto chunk = [&](std::string& out, const char* type, const std::string& data) {
    be32(out, uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    be32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
  };
  const uint64_t channels = colour == PNG_COLOR_TYPE_RGB         ? 3
                            : colour == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                            : colour == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                  : 1;
  uint64_t raw = 0;
  const int x0[] = {0, 4, 0, 2, 0, 1, 0}, y0[] = {0, 0, 4, 0, 2, 0, 1};
  const int dx[] = {8, 8, 4, 4, 2, 2, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
  for (int pass = 0; pass < 7; ++pass) {
    const uint64_t columns = side > x0[pass] ? uint64_t(side - x0[pass] + dx[pass] - 1) / uint64_t(dx[pass]) : 0;
    const uint64_t rows = side > y0[pass] ? uint64_t(side - y0[pass] + dy[pass] - 1) / uint64_t(dy[pass]) : 0;
    if (columns && rows) raw += rows * (1 + (columns * channels * uint64_t(depth) + 7) / 8);
  }
  std::string idat;
  z_stream z{};
  deflateInit(&z, 9);
  std::vector<uint8_t> zeros(1 << 16, 0), out(1 << 16);
  for (int flush = Z_NO_FLUSH; flush != Z_FINISH;) {
    const uint64_t take = std::min<uint64_t>(raw, zeros.size());
    raw -= take;
    flush = raw == 0 ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = zeros.data();
    z.avail_in = uInt(take);
    do {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      deflate(&z, flush);
      idat.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  std::string ihdr;
  be32(ihdr, uint32_t(side));
  be32(ihdr, uint32_t(side));
  ihdr += char(depth);
  ihdr += char(colour);
  ihdr += std::string("\x00\x00\x01", 3);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", idat);
  chunk(png, "IEND", "");
  return png;
}

// The same file with its first scan's coded data replaced by `tail` (a
// marker, padding): the scan header is followed at once by what tail holds.
inline std::string empty_first_scan(const std::string& jpeg, const std::string& tail) {
  for (size_t i = 2; i + 4 <= jpeg.size();) {
    const size_t length = size_t(uint8_t(jpeg[i + 2]) << 8 | uint8_t(jpeg[i + 3]));
    if (uint8_t(jpeg[i + 1]) == 0xDA) {
      std::string cut = jpeg.substr(0, i + 2 + length);
      cut.append(tail);
      return cut;
    }
    i += 2 + length;
  }
  return {};
}

// A 96-byte arithmetic-coded grey JPEG of side × side whose one scan has no
// data: a quantisation table, the frame, the scan header and the end.
inline std::string empty_arithmetic_jpeg(int side) {
  auto be16 = [](int v) { return std::string{char(v >> 8), char(v & 0xFF)}; };
  std::string s = "\xFF\xD8";
  s += "\xFF\xDB" + be16(67) + std::string(1, '\0') + std::string(64, '\x10');
  s += "\xFF\xC9" + be16(11) + std::string(1, 8) + be16(side) + be16(side) + std::string("\x01\x01\x11\x00", 4);
  s += "\xFF\xDA" + be16(8) + std::string("\x01\x01\x00\x00\x3F\x00", 6);
  return s + "\xFF\xD9";
}

inline std::string jpeg_be16(size_t v) { return {char((v >> 8) & 0xFF), char(v & 0xFF)}; }

// JPEG marker segments of the given marker (0xFE a comment, 0xE1 APP1, 0xDB
// quantisation tables) taking `bytes` (4 or more) in all, markers and lengths
// included, at most 65537 each. Comments and APPn hold 'x's; each table
// segment redefines table 0 over and over, 65 bytes a time, and is rounded
// up to whole tables.
inline std::string jpeg_segments(int marker, size_t bytes) {
  const size_t unit = marker == 0xDB ? 65 : 1, most = 65533 / unit * unit;
  std::string table(1, '\0');
  table.append(64, '\x10');
  std::string s;
  while (bytes >= 4) {
    size_t content = std::min(bytes - 4, most);
    const size_t rest = bytes - 4 - content;
    if (rest > 0 && rest < 4) content -= 4;  // leave room for one more segment
    content = (content + unit - 1) / unit * unit;
    s += char(0xFF);
    s += char(marker);
    s += jpeg_be16(content + 2);
    if (unit == 1) s.append(content, 'x');
    for (size_t i = 0; unit > 1 && i < content; i += unit) s += table;
    bytes -= std::min(bytes, content + 4);
  }
  return s;
}

// The file with `segments` put in before each of its scans after the first
// (at the marker that begins the scan's tables or header), or before its frame.
inline std::string jpeg_with_segments(const std::string& jpeg, const std::string& segments, bool before_frame) {
  std::string out = jpeg.substr(0, 2);
  bool scanned = false, put = false;
  for (size_t i = 2; i + 1 < jpeg.size();) {
    const int marker = uint8_t(jpeg[i + 1]);
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if ((before_frame && frame) || (!before_frame && scanned && !put && marker != 0xD9)) {
      out += segments;
      put = true;
    }
    if (marker == 0xD9 || i + 4 > jpeg.size()) {
      out += jpeg.substr(i);
      break;
    }
    size_t end = i + 2 + size_t(uint8_t(jpeg[i + 2]) << 8 | uint8_t(jpeg[i + 3]));
    if (marker == 0xDA) {  // the scan's coded data runs to the next marker but a restart
      while (end + 1 < jpeg.size() && !(uint8_t(jpeg[end]) == 0xFF && uint8_t(jpeg[end + 1]) != 0 &&
                                        (uint8_t(jpeg[end + 1]) < 0xD0 || uint8_t(jpeg[end + 1]) > 0xD7)))
        end++;
      if (end + 1 >= jpeg.size()) end = jpeg.size();
      scanned = true;
      put = false;
    }
    out += jpeg.substr(i, end - i);
    i = end;
  }
  return out;
}

// The bits of a scan's coded data, first bit highest, a zero byte stuffed
// after each 0xFF and the last byte filled with ones.
struct scan_bits {
  std::string bytes;
  uint32_t pending = 0;
  int count = 0;
  void put(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) {
      pending = pending << 1 | (code >> i & 1);
      if (++count < 8) continue;
      bytes += char(pending);
      if (pending == 0xFF) bytes += '\0';
      pending = 0;
      count = 0;
    }
  }
  std::string done() {
    while (count) put(1, 1);
    return bytes;
  }
};

enum class first_scan { dc, ac_before_dc };

// A progressive JPEG of side × side made by hand, every coefficient zero, its
// components (1, grey, or 3) sampled 1 × 1. Its first scan is whole: a DC
// scan of the first component, a bit a block; or, out of order, an AC scan
// of it before any DC scan, end-of-block runs of 32767 blocks in 18 bits.
// `between` follows that scan; then comes a DC scan of every component whose
// coded data is `data`, and the end of the image.
inline std::string progressive_jpeg(int side, int components, first_scan first, const std::string& between,
                                    const std::string& data = "") {
  std::string s = "\xFF\xD8";
  s += "\xFF\xDB" + jpeg_be16(67) + std::string(1, '\0') + std::string(64, '\x10');
  s += "\xFF\xC2" + jpeg_be16(8 + 3 * size_t(components)) + char(8) + jpeg_be16(size_t(side)) +
       jpeg_be16(size_t(side)) + char(components);
  for (int c = 1; c <= components; c++) s += std::string{char(c), '\x11', '\0'};
  // DC table 0: category 0 in one bit. AC table 0: the 15 end-of-block runs
  // (1 to 2^14 and more blocks, the symbols 0x00 to 0xE0) in four bits, the
  // run's rank as its code.
  std::string dc_counts(16, '\0'), ac_counts(16, '\0');
  dc_counts[0] = 1;
  ac_counts[3] = 15;
  s += "\xFF\xC4" + jpeg_be16(2 + 17 + 1) + '\x00' + dc_counts + '\x00';
  s += "\xFF\xC4" + jpeg_be16(2 + 17 + 15) + '\x10' + ac_counts;
  for (int r = 0; r < 15; r++) s += char(r << 4);
  const int64_t blocks = int64_t((side + 7) / 8) * int64_t((side + 7) / 8);
  scan_bits bits;
  if (first == first_scan::dc) {
    s += "\xFF\xDA" + jpeg_be16(8) + std::string("\x01\x01\x00\x00\x00\x00", 6);
    for (int64_t b = 0; b < blocks; b++) bits.put(0, 1);
  } else {
    s += "\xFF\xDA" + jpeg_be16(8) + std::string("\x01\x01\x00\x01\x3F\x00", 6);
    for (int64_t left = blocks; left > 0;) {
      const int64_t run = std::min<int64_t>(left, 32767);
      int rank = 0;
      while (int64_t(2) << rank <= run) rank++;
      bits.put(uint32_t(rank), 4);
      bits.put(uint32_t(run - (int64_t(1) << rank)), rank);
      left -= run;
    }
  }
  s += bits.done() + between;
  s += "\xFF\xDA" + jpeg_be16(6 + 2 * size_t(components)) + char(components);
  for (int c = 1; c <= components; c++) s += std::string{char(c), '\0'};
  s += std::string("\x00\x00\x00", 3) + data;
  return s + "\xFF\xD9";
}

// A YCbCr JPEG of side × side made by hand, luma sampled 4 × 4 and chroma
// 1 × 1, every coefficient zero: a scan of each of the given components (1
// luma, 2 and 3 chroma) alone, in that order; sequential, each block its DC
// category 0 and its end of block (two bits), or progressive, DC scans only
// (a bit a block). `after` follows the last scan; then the end of the image.
inline std::string component_scans_jpeg(int side, bool progressive, const std::vector<int>& components,
                                        const std::string& after = "") {
  std::string s = "\xFF\xD8";
  s += "\xFF\xDB" + jpeg_be16(67) + std::string(1, '\0') + std::string(64, '\x10');
  s += std::string(progressive ? "\xFF\xC2" : "\xFF\xC0") + jpeg_be16(17) + char(8) + jpeg_be16(size_t(side)) +
       jpeg_be16(size_t(side)) + char(3);
  s += std::string("\x01\x44\x00\x02\x11\x00\x03\x11\x00", 9);
  // DC table 0: category 0 in one bit; AC table 0: end of block in one bit.
  std::string one_code(16, '\0');
  one_code[0] = 1;
  s += "\xFF\xC4" + jpeg_be16(2 + 17 + 1) + '\x00' + one_code + '\x00';
  if (!progressive) s += "\xFF\xC4" + jpeg_be16(2 + 17 + 1) + '\x10' + one_code + '\x00';
  for (int c : components) {
    const int64_t samples = c == 1 ? side : (side + 3) / 4, across = (samples + 7) / 8;
    s += "\xFF\xDA" + jpeg_be16(8) + char(1) + char(c) + '\x00' + '\x00' + char(progressive ? 0 : 63) + '\x00';
    scan_bits bits;
    for (int64_t b = 0; b < across * across; b++) bits.put(0, progressive ? 1 : 2);
    s += bits.done();
  }
  return s + after + "\xFF\xD9";
}

// Noise: what a photograph's fine detail costs a coder, and little to make.
inline void noise_pixel(int x, int y, uint8_t* p) {
  uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  p[0] = uint8_t(h);
  p[1] = uint8_t(h >> 8);
  p[2] = uint8_t(h >> 16);
}

}  // namespace kvtest
