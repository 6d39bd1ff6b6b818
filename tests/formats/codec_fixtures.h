// Image files made by the tests themselves: PNG through libpng's simplified
// writer (grey, palette, RGBA), BMP bytes laid out by hand.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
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

inline void le16(std::string& s, uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
inline void le32(std::string& s, uint32_t v) {
  le16(s, v & 0xFFFF);
  le16(s, v >> 16);
}

// A BMP with a 40-byte header (compression and masks as given), the palette
// entries B, G, R, 0 and the rows exactly as passed (bottom row first unless
// the height is negative).
inline std::string make_bmp(int w, int h, int bpp, uint32_t compression, const std::vector<uint32_t>& masks,
                            const std::vector<uint8_t>& palette_bgr, const std::string& rows) {
  std::string pal;
  for (size_t i = 0; i + 2 < palette_bgr.size(); i += 3) {
    pal.append(reinterpret_cast<const char*>(&palette_bgr[i]), 3);
    pal += '\0';
  }
  std::string mask_bytes;
  for (uint32_t m : masks) le32(mask_bytes, m);
  uint32_t offset = 14 + 40 + uint32_t(mask_bytes.size() + pal.size());
  std::string s = "BM";
  le32(s, offset + uint32_t(rows.size()));
  le32(s, 0);
  le32(s, offset);
  le32(s, 40);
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
  return s + mask_bytes + pal + rows;
}

}  // namespace kvtest
