// Files that lie about their size, end early or are not images at all must fail
// cleanly, without allocating for what they only claim.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include "../support/test_util.h"
#include "codec_fixtures.h"
#include "codec/cx_image.h"

using namespace paint;

namespace {

long max_rss_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void be32(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s += char((v >> (8 * i)) & 0xFF);
}

std::string png_chunk(const char* type, const std::string& data) {
  std::string c;
  be32(c, uint32_t(data.size()));
  std::string body = std::string(type, 4) + data;
  c += body;
  be32(c, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
  return c;
}

// A PNG signature and header declaring w x h 8-bit RGB, then the given chunks.
std::string png_with_size(uint32_t w, uint32_t h, const std::string& rest) {
  std::string ihdr;
  be32(ihdr, w);
  be32(ihdr, h);
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", ihdr) + rest;
}

// The first rows of a large image, deflated, without the end of the stream.
std::string partial_idat(int row_bytes, int rows) {
  std::string raw;
  for (int r = 0; r < rows; ++r) raw += std::string(size_t(row_bytes) + 1, '\0');
  uLongf n = compressBound(uLong(raw.size()));
  std::string z(n, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
  z.resize(n - 4);  // cut before the stream's checksum: the data ends early
  return png_chunk("IDAT", z);
}

// A baseline JPEG header declaring w x h, with no scan data after it.
std::string jpeg_with_size(uint16_t w, uint16_t h) {
  std::string s = "\xFF\xD8";
  // SOF0: length 17, precision 8, height, width, 3 components.
  s += std::string("\xFF\xC0\x00\x11\x08", 5);
  s += char(h >> 8);
  s += char(h & 0xFF);
  s += char(w >> 8);
  s += char(w & 0xFF);
  s += std::string("\x03\x01\x22\x00\x02\x11\x00\x03\x11\x00", 10);
  return s + "\xFF\xD9";
}

}  // namespace

TEST(CodecHostile, LyingTruncatedAndForeignFilesFailCleanly) {
  kvtest::temp_dir dir;
  cx_image good(64, 48, 24);
  ASSERT_EQ(good.save(dir.file("good.jpg"), 90), 1);
  ASSERT_EQ(good.save(dir.file("good.png"), 90), 1);
  ASSERT_EQ(good.save(dir.file("good.bmp"), 90), 1);
  std::string jpg = kvtest::read_file(dir.file("good.jpg"));
  std::string png = kvtest::read_file(dir.file("good.png"));
  std::string bmp = kvtest::read_file(dir.file("good.bmp"));

  std::string bmp_huge = bmp;  // 30000 x 30000 declared, 64 x 48 present
  for (int i : {18, 22}) {
    bmp_huge[size_t(i)] = char(0x30);
    bmp_huge[size_t(i) + 1] = char(0x75);
  }
  std::string bmp_too_wide = bmp;  // 40000 wide
  bmp_too_wide[18] = char(0x40);
  bmp_too_wide[19] = char(0x9C);
  std::string bmp_bad_header = bmp;
  bmp_bad_header[14] = char(200);  // header size
  std::string bmp_rle = bmp;
  bmp_rle[30] = 1;  // run-length compression is not read

  struct hostile_case {
    const char* name;
    std::string bytes;
  };
  const hostile_case cases[] = {
      {"empty.png", ""},
      {"text.jpg", "just some words, not a picture"},
      {"half.jpg", jpg.substr(0, jpg.size() / 2)},
      {"header_only.jpg", jpg.substr(0, 200)},
      {"huge.jpg", jpeg_with_size(60000, 60000)},
      {"big_no_data.jpg", jpeg_with_size(20000, 20000)},
      {"half.png", png.substr(0, png.size() / 2)},
      {"no_idat.png", png_with_size(64, 64, png_chunk("IEND", ""))},
      {"huge.png", png_with_size(100000, 100000, partial_idat(300000, 1))},
      {"big_truncated.png", png_with_size(20000, 20000, partial_idat(60000, 16))},
      {"zero.png", png_with_size(0, 10, png_chunk("IEND", ""))},
      {"half.bmp", bmp.substr(0, bmp.size() / 2)},
      {"huge.bmp", bmp_huge},
      {"too_wide.bmp", bmp_too_wide},
      {"bad_header.bmp", bmp_bad_header},
      {"rle.bmp", bmp_rle},
      {"signature_only.bmp", "BM"},
  };
  long before = max_rss_kb();
  for (const auto& c : cases) {
    kvtest::write_file(dir.file(c.name), c.bytes);
    cx_image img;
    EXPECT_FALSE(img.load(dir.file(c.name))) << c.name;
    EXPECT_TRUE(img.empty()) << c.name;
    EXPECT_EQ(img.width, 0) << c.name;
    c_dib24 dib;
    EXPECT_FALSE(load_image_to_dib24(&dib, dir.file(c.name))) << c.name;
    EXPECT_EQ(dib.bits, nullptr) << c.name;
    EXPECT_EQ(dib.width, 0) << c.name;
  }
#if !defined(__SANITIZE_ADDRESS__)
  // The 20000 x 20000 claims would take 1.2 GB if their pixels were touched.
  EXPECT_LT(max_rss_kb() - before, 200 * 1024);
#else
  (void)before;
#endif

  // A failed load leaves an image that was already there alone.
  cx_image keep;
  ASSERT_TRUE(keep.load(dir.file("good.png")));
  EXPECT_FALSE(keep.load(dir.file("half.bmp")));
  EXPECT_EQ(keep.width, 64);
  EXPECT_FALSE(keep.empty());
}
