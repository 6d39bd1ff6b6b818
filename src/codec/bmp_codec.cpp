// Windows bitmap files: 1, 4, 8, 16, 24 and 32 bits a pixel, uncompressed or
// with bit-field masks; the core (12-byte) and the 40- to 124-byte info headers.
// Run-length compressed files are not read.
#include <algorithm>
#include <cstring>
#include <vector>

#include "codec/codecs.h"

namespace paint {

namespace {

// Built byte by byte, so the result depends neither on the host's byte order nor on the alignment
// of p.
uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

void put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}

// One colour channel described by a bit mask, scaled to 0..255.
struct channel_mask {
  int shift = 0;
  uint32_t max = 0;  // the mask shifted down; 0 for an absent channel

  // 0x03E0 shifts down five places, giving shift 5 and max 31. A zero mask has to return early
  // because the loop would never find a set bit. The scaling in get takes max as the channel's
  // largest value, which fits a mask whose bits are adjacent.
  explicit channel_mask(uint32_t mask = 0) {
    if (!mask) return;
    while (!(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    max = mask;
  }
  uint8_t get(uint32_t v, uint8_t absent) const {
    if (!max) return absent;
    // Adding max / 2 rounds to nearest: 16 out of 31 gives (4080 + 15) / 31 = 132. The product is
    // 64-bit because a wide mask times 255 would overflow 32 bits.
    return uint8_t((uint64_t((v >> shift) & max) * 255 + max / 2) / max);
  }
};

bool read_at(std::FILE* f, long pos, void* buf, size_t n) {
  return std::fseek(f, pos, SEEK_SET) == 0 && std::fread(buf, 1, n, f) == n;
}

}  // namespace

// Headers, masks, palette and file length are checked before out.start, so a file refused up to
// there never reaches the receiver. A short read later also gives failed, though some bands may
// already have been handed over; stopped is reserved for a receiver that refuses.
image_read decode_bmp(std::FILE* f, c_image_rows& out) {
  constexpr image_read failed = image_read::failed;
  uint8_t fh[14];
  if (!read_at(f, 0, fh, 14) || fh[0] != 'B' || fh[1] != 'M') return failed;
  uint32_t data_offset = le32(fh + 10);
  uint8_t ih[124] = {};
  // The header's own size comes first because it decides the layout, and its check keeps the full
  // read within the 124 bytes of ih.
  if (!read_at(f, 14, ih, 4)) return failed;
  uint32_t header_size = le32(ih);
  if (header_size != 12 && (header_size < 40 || header_size > 124)) return failed;
  if (!read_at(f, 14, ih, header_size)) return failed;

  int64_t width, height;
  int bpp;
  uint32_t compression = 0, colours_used = 0;
  bool core = header_size == 12;
  if (core) {
    // The core header stores unsigned 16-bit sides, so such a file can never be top-down.
    width = le16(ih + 4);
    height = le16(ih + 6);
    bpp = int(le16(ih + 10));
  } else {
    width = int32_t(le32(ih + 4));
    height = int32_t(le32(ih + 8));
    bpp = int(le16(ih + 14));
    compression = le32(ih + 16);
    colours_used = le32(ih + 32);
  }
  // A negative height marks rows stored from the top. With 64 bits, negating the smallest int32
  // cannot overflow, and the side limit then rejects it.
  bool top_down = height < 0;
  if (top_down) height = -height;
  if (width < 1 || height < 1 || width > image_max_side || height > image_max_side) return failed;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return failed;
  bool bitfields = compression == 3 || compression == 6;
  if (compression != 0 && !(bitfields && (bpp == 16 || bpp == 32))) return failed;

  long after_header = 14 + long(header_size);
  channel_mask red, green, blue, alpha;
  bool has_alpha = false;
  if (bitfields) {
    uint8_t m[16] = {};
    // Headers of 52 bytes or more carry the masks inside, from offset 40, and the alpha mask only
    // from 56 bytes; otherwise the masks follow the header. Where no alpha mask is read, m stays
    // zero there and the alpha channel counts as absent.
    if (header_size >= 52) {
      std::memcpy(m, ih + 40, header_size >= 56 ? 16 : 12);
    } else {
      int n = compression == 6 ? 16 : 12;
      if (!read_at(f, after_header, m, size_t(n))) return failed;
      after_header += n;
    }
    red = channel_mask(le32(m));
    green = channel_mask(le32(m + 4));
    blue = channel_mask(le32(m + 8));
    alpha = channel_mask(le32(m + 12));
    has_alpha = alpha.max != 0;
  } else if (bpp == 16) {
    // Without masks a 16-bit pixel is read as five bits each of red, green and blue, with the top
    // bit ignored.
    red = channel_mask(0x7C00);
    green = channel_mask(0x03E0);
    blue = channel_mask(0x001F);
  } else if (bpp == 32) {
    has_alpha = true;  // the fourth byte of a 32-bit file is its alpha
  }

  uint8_t palette[256][3] = {};
  if (bpp <= 8) {
    int entries = 1 << bpp;
    // A count of zero or one beyond the pixel depth means the full table, 256 entries for 8 bits.
    // Comparing as int64_t keeps a huge count from turning negative in the cast.
    int given = colours_used && int64_t(colours_used) < entries ? int(colours_used) : entries;
    int entry_size = core ? 3 : 4;
    std::vector<uint8_t> pal(size_t(given * entry_size));
    // A palette cut short by the pixel data keeps the entries that are there.
    long room = long(data_offset) - after_header;
    // With 40 bytes of room and 4-byte entries, 10 are read. The others stay black, and since the
    // table has 256 slots every index a pixel can hold is valid.
    int readable = room > 0 ? int(std::min<long>(given, room / entry_size)) : 0;
    if (readable > 0 && !read_at(f, after_header, pal.data(), size_t(readable * entry_size)))
      return failed;
    for (int i = 0; i < readable; ++i)
      std::memcpy(palette[i], &pal[size_t(i * entry_size)], 3);
  }

  // The declared pixels must be in the file before anything is allocated.
  int64_t row_size = ((int64_t(bpp) * width + 31) / 32) * 4;
  if (std::fseek(f, 0, SEEK_END) != 0) return failed;
  int64_t file_size = std::ftell(f);
  if (int64_t(data_offset) + row_size * height > file_size) return failed;
  const int w = int(width), h = int(height);
  if (!out.start(w, h, has_alpha)) return image_read::stopped;

  // Rows come in the file's order, a band of the picture's rows at a time:
  // from the bottom band up in a bottom-up file.
  std::vector<uint8_t> src(static_cast<size_t>(row_size));
  // Bands are packed without row padding, hence the steps of w * 3 and w passed to out.rows below.
  std::vector<uint8_t> band(size_t(w) * 3 * image_band_rows), band_alpha(has_alpha ? size_t(w) * image_band_rows : 0);
  if (std::fseek(f, long(data_offset), SEEK_SET) != 0) return failed;
  const int bands = (h + image_band_rows - 1) / image_band_rows;
  for (int k = 0; k < bands; ++k) {
    // The last band may be short, and a bottom-up file starts with it: if bands were 64 rows, a
    // height of 100 would make two, the first one read having y0 = 64 and count = 36.
    const int b = top_down ? k : bands - 1 - k;
    const int y0 = b * image_band_rows, count = std::min(image_band_rows, h - y0);
    for (int r = 0; r < count; ++r) {
      if (std::fread(src.data(), 1, src.size(), f) != src.size()) return failed;
      const int i = top_down ? r : count - 1 - r;  // the row in the band, from its top
      uint8_t* out_row = band.data() + size_t(i) * size_t(w) * 3;
      uint8_t* a = has_alpha ? band_alpha.data() + size_t(i) * size_t(w) : nullptr;
      const uint8_t* s = src.data();
      switch (bpp) {
        case 1:
        case 4:
        case 8:
          for (int x = 0; x < w; ++x) {
            int bit = x * bpp;
            // The leftmost pixel sits in the highest bits. At 4 bits, x = 1 gives bit = 4 and a
            // shift of 8 - 4 - 4 = 0, which is the low half of byte 0.
            int index = (s[bit >> 3] >> (8 - bpp - (bit & 7))) & ((1 << bpp) - 1);
            std::memcpy(out_row + 3 * x, palette[index], 3);
          }
          break;
        case 24:
          // The file already stores B, G, R, so only the padding is dropped.
          std::memcpy(out_row, s, size_t(w) * 3);
          break;
        case 16:
          for (int x = 0; x < w; ++x) {
            uint32_t v = le16(s + 2 * x);
            out_row[3 * x] = blue.get(v, 0);
            out_row[3 * x + 1] = green.get(v, 0);
            out_row[3 * x + 2] = red.get(v, 0);
            if (a) a[x] = alpha.get(v, 255);
          }
          break;
        case 32:
          for (int x = 0; x < w; ++x) {
            const uint8_t* p = s + 4 * x;
            if (bitfields) {
              uint32_t v = le32(p);
              out_row[3 * x] = blue.get(v, 0);
              out_row[3 * x + 1] = green.get(v, 0);
              out_row[3 * x + 2] = red.get(v, 0);
              if (a) a[x] = alpha.get(v, 255);
            } else {
              std::memcpy(out_row + 3 * x, p, 3);
              if (a) a[x] = p[3];
            }
          }
          break;
      }
    }
    if (!out.rows(y0, count, band.data(), std::ptrdiff_t(w) * 3, has_alpha ? band_alpha.data() : nullptr, w))
      return image_read::stopped;
  }
  return image_read::decoded;
}

// Writes a 54-byte header and then the padded rows. It stops at the first short write and leaves
// the partial file for the caller to discard.
bool encode_bmp(std::FILE* f, const c_image_data& img) {
  if (img.empty()) return false;
  bool alpha = img.alpha != nullptr;
  int bpp = alpha ? 32 : 24;
  // Rows are padded to four bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4, so 16
  // bytes.
  uint32_t row_size = uint32_t(((int64_t(bpp) * img.width + 31) / 32) * 4);
  uint32_t image_size = row_size * uint32_t(img.height);
  std::vector<uint8_t> h;
  h.push_back('B');
  h.push_back('M');
  // The pixels start at 54, after the 14-byte file header and the 40-byte info header.
  put32(h, 54 + image_size);
  put32(h, 0);
  put32(h, 54);
  put32(h, 40);
  put32(h, uint32_t(img.width));
  put32(h, uint32_t(img.height));  // bottom-up
  put16(h, 1);
  put16(h, uint32_t(bpp));
  put32(h, 0);  // uncompressed
  put32(h, image_size);
  put32(h, 0);
  put32(h, 0);
  put32(h, 0);
  put32(h, 0);
  if (std::fwrite(h.data(), 1, h.size(), f) != h.size()) return false;
  // Zeroed once; the loop overwrites just the pixel bytes, so the padding is zero in every row.
  std::vector<uint8_t> row(row_size, 0);
  for (int y = img.height - 1; y >= 0; --y) {  // bottom row first
    const uint8_t* s = img.row(y);
    if (alpha) {
      const uint8_t* a = img.alpha_row(y);
      for (int x = 0; x < img.width; ++x) {
        std::memcpy(&row[size_t(4 * x)], s + 3 * x, 3);
        row[size_t(4 * x + 3)] = a[x];
      }
    } else {
      std::memcpy(row.data(), s, size_t(img.width) * 3);
    }
    if (std::fwrite(row.data(), 1, row.size(), f) != row.size()) return false;
  }
  return true;
}

}  // namespace paint
