// Files that lie about their size, end early or are not images at all must fail
// cleanly, without allocating for what they only claim; a damaged photo whose
// data pays for its picture shows what it holds, and a large picture costs no
// more than what it holds needs.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../support/source_tree.h"
#include "../support/test_util.h"
#include "codec_fixtures.h"
#include "codec/cx_image.h"
#include "codec/image_data.h"

using namespace paint;

namespace {

long max_rss_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// How far the peak resident size grows while f runs in a child process of
// its own, whose allocator gives back what earlier tests left free and takes
// large blocks fresh from the system; f's result must be true, else the
// growth is given as the largest size.
size_t growth_in_child(const std::function<bool()>& f) {
  int link[2];
  if (pipe(link) != 0) return SIZE_MAX;
  const pid_t child = fork();
  if (child == 0) {
    close(link[0]);
#if !defined(__SANITIZE_ADDRESS__)
    mallopt(M_MMAP_THRESHOLD, 1 << 17);
    malloc_trim(0);
#endif
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from the resident size
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
      std::fclose(f);
    }
    size_t growth = SIZE_MAX;
    if (f()) {
      std::ifstream status("/proc/self/status");
      for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
          growth = size_t(std::stoll(line.substr(6))) * 1024 - size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
    }
    const bool written = write(link[1], &growth, sizeof growth) == ssize_t(sizeof growth);
    _exit(written ? 0 : 1);
  }
  close(link[1]);
  size_t growth = SIZE_MAX;
  if (read(link[0], &growth, sizeof growth) != ssize_t(sizeof growth)) growth = SIZE_MAX;
  close(link[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return growth;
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

// A receiver of decoded rows that notes what it was handed and can stop the
// decoder: after a number of bands, or the first time it is told the decoder
// is busy.
struct noted_rows : c_image_rows {
  int stop_after_bands = -1;
  bool stop_when_busy = false;
  int starts = 0, width = 0, height = 0, busy_calls = 0, rows_seen = 0;
  bool alpha = false;
  std::vector<int> band_tops;
  std::vector<int> first_pixels;  // the blue byte of each row's first pixel, by row

  bool start(int w, int h, bool a) override {
    ++starts;
    width = w, height = h, alpha = a;
    band_tops.clear();
    rows_seen = 0;
    first_pixels.assign(size_t(h), -1);
    return true;
  }
  bool rows(int y0, int count, const uint8_t* bgr, std::ptrdiff_t step, const uint8_t*, std::ptrdiff_t) override {
    band_tops.push_back(y0);
    rows_seen += count;
    for (int i = 0; i < count; ++i) first_pixels[size_t(y0 + i)] = bgr[i * step];
    return stop_after_bands < 0 || int(band_tops.size()) < stop_after_bands;
  }
  bool busy() override {
    ++busy_calls;
    return !stop_when_busy;
  }
};

image_read read_noting(const std::string& path, noted_rows& rows) { return read_image_rows(path, rows); }

// A 320 × 320 picture of noise, an 18 KB baseline JPEG: the scan of a file
// whose frame is then made to claim a far larger picture.
std::string noise_jpeg(bool progressive) {
  kvtest::jpeg_spec spec;
  spec.width = spec.height = 320;
  spec.progressive = progressive;
  spec.pixel = kvtest::noise_pixel;
  return kvtest::encode_jpeg(spec);
}

}  // namespace

// Files whose headers claim more than their data can hold are refused before
// the receiver is asked for anything: no picture is made for them, and a
// progressive file's scans are not read.
TEST(CodecHostile, ClaimsTheDataCannotHoldAreRefusedBeforeAnyRow) {
  kvtest::temp_dir dir;
  cx_image good(64, 48, 24);
  ASSERT_EQ(good.save(dir.file("good.bmp"), 90), 1);
  std::string bmp_huge = kvtest::read_file(dir.file("good.bmp"));
  for (int i : {18, 22}) {  // 30000 x 30000
    bmp_huge[size_t(i)] = char(0x30);
    bmp_huge[size_t(i) + 1] = char(0x75);
  }
  struct claim_case {
    const char* name;
    std::string bytes;
  };
  const claim_case cases[] = {
      {"baseline.jpg", kvtest::claim_jpeg_frame(noise_jpeg(false), 30000, 30000)},
      {"progressive.jpg", kvtest::claim_jpeg_frame(noise_jpeg(true), 8000, 8000)},
      {"strip.png", png_with_size(30000, 30000, partial_idat(90000, 64))},
      {"rows_missing.bmp", bmp_huge},
  };
  for (const claim_case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.bytes.size(), 100u);
    kvtest::write_file(dir.file(c.name), c.bytes);
    noted_rows rows;
    EXPECT_EQ(read_noting(dir.file(c.name), rows), image_read::failed);
    EXPECT_EQ(rows.starts, 0);
    EXPECT_EQ(rows.busy_calls, 0);
  }
}

// Damaged photos show what they hold, as other viewers show them: a scan cut
// short or holding bad data keeps what it decoded, and libjpeg fills the
// blocks it could not decode (a cut baseline file's lower rows mid-grey, a
// damaged progressive file's detail blurred). The photos are ImageMagick's
// JPEGs of a 240 × 180 scene (sky, a hill, a sun, a field, noise), at quality
// 85 with chroma halved both ways, baseline and progressive; they are cut and
// damaged here.
TEST(CodecHostile, ADamagedPhotoKeepsWhatItDecoded) {
  kvtest::temp_dir dir;
  const std::string baseline = kvtest::read_file(kvtest::test_data_dir() + "/photos/photo.jpg");
  const std::string progressive = kvtest::read_file(kvtest::test_data_dir() + "/photos/photo_progressive.jpg");
  ASSERT_GT(baseline.size(), 5000u);
  ASSERT_GT(progressive.size(), 5000u);
  kvtest::write_file(dir.file("baseline.jpg"), baseline);
  kvtest::write_file(dir.file("progressive.jpg"), progressive);
  // Three bytes of the progressive file's scans changed (in its second and
  // fourth scans, each then read past its data into the next marker, and its
  // last), none into a marker.
  std::string changed = progressive;
  for (size_t at : {1076, 2240, 6900}) changed[at] = char(uint8_t(changed[at]) ^ 0x5A);
  struct damaged_case {
    const char* name;
    std::string bytes;
    const char* whole;  // the file it was
    int same_rows;      // rows from the top that come out as in the whole file
    bool grey_end;      // the last pixel is libjpeg's fill, mid-grey
    int most_off;       // the largest mean difference of a byte from the whole file's
  };
  const auto cut = [](const std::string& s, int percent) { return s.substr(0, s.size() * size_t(percent) / 100); };
  const damaged_case cases[] = {
      {"cut at 60 %.jpg", cut(baseline, 60), "baseline.jpg", 80, true, 32},
      {"cut at 99 %.jpg", cut(baseline, 99), "baseline.jpg", 160, true, 2},
      {"no end marker.jpg", baseline.substr(0, baseline.size() - 2), "baseline.jpg", 180, false, 0},
      {"progressive, cut at 60 %.jpg", cut(progressive, 60), "progressive.jpg", 0, false, 6},
      {"progressive, three bytes changed.jpg", changed, "progressive.jpg", 0, false, 12},
  };
  for (const damaged_case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::write_file(dir.file(c.name), c.bytes);
    cx_image damaged, whole;
    ASSERT_TRUE(whole.load(dir.file(c.whole)));
    if (!damaged.load(dir.file(c.name)) || damaged.width != 240 || damaged.height != 180) {
      ADD_FAILURE() << "refused, or not 240 × 180";
      continue;
    }
    const auto row_of = [](const cx_image& image, int y) { return image.pixel(0, y); };
    int same = 0;
    while (same < 180 && std::equal(row_of(damaged, same), row_of(damaged, same) + 240 * 3, row_of(whole, same)))
      same++;
    EXPECT_GE(same, c.same_rows);
    const unsigned char* last = damaged.pixel(239, 179);
    EXPECT_EQ(last[0] == 128 && last[1] == 128 && last[2] == 128, c.grey_end);
    EXPECT_EQ(same == 180, c.same_rows == 180);  // the damage shows, if any
    int64_t off = 0;
    for (int y = 0; y < 180; y++)
      for (int i = 0; i < 240 * 3; i++) off += std::abs(row_of(damaged, y)[i] - row_of(whole, y)[i]);
    EXPECT_LE(off, int64_t(c.most_off) * 180 * 240 * 3);
  }
}

// A JPEG scan whose data ends before its blocks do, when the data read until
// then cannot pay for the picture, stops the decode as a failure, before any
// row: none is made up from nothing. A Huffman-coded scan that meets a marker
// where its data should be, or after the data of a small picture, fails at
// once, whatever follows the marker to pass the floor of bytes a block;
// an arithmetic-coded one may end early, a plain picture's does, but where
// it goes on to make up a varied picture from no data it fails within a few
// bands.
TEST(CodecHostile, AScanThatEndsEarlyMakesNoPictureOfIt) {
  kvtest::temp_dir dir;
  kvtest::jpeg_spec spec;
  spec.width = spec.height = 64;
  spec.pixel = kvtest::noise_pixel;
  const std::string baseline = kvtest::claim_jpeg_frame(kvtest::encode_jpeg(spec), 8000, 8000);
  spec.progressive = true;
  const std::string progressive = kvtest::claim_jpeg_frame(kvtest::encode_jpeg(spec), 8000, 8000);
  // A marker, then padding past the floor of bytes a block for 8000 × 8000
  // (four luma blocks to each chroma block): 375 000 bytes.
  auto then_padding = [](const char* marker, size_t bytes) {
    std::string tail(marker, bytes);
    tail.resize(bytes + 400000, '\x55');
    return tail;
  };
  struct early_case {
    const char* name;
    std::string bytes;
    int most_rows;
  };
  const early_case cases[] = {
      {"end_of_image.jpg", kvtest::empty_first_scan(baseline, then_padding("\xFF\xD9", 2)), 0},
      {"comment.jpg", kvtest::empty_first_scan(baseline, then_padding("\xFF\xFE\x00\x04no", 6)), 0},
      {"restart.jpg", kvtest::empty_first_scan(baseline, then_padding("\xFF\xD0", 2)), 0},
      {"progressive.jpg", kvtest::empty_first_scan(progressive, then_padding("\xFF\xD9", 2)), 0},
      {"padded_after_end.jpg", baseline + std::string(400000, '\x55'), 0},
      {"progressive_padded_after_end.jpg", progressive + std::string(400000, '\x55'), 0},
      {"arithmetic.jpg", kvtest::empty_arithmetic_jpeg(12000), 2048},
  };
  for (const early_case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::write_file(dir.file(c.name), c.bytes);
    noted_rows rows;
    EXPECT_EQ(read_noting(dir.file(c.name), rows), image_read::failed);
    EXPECT_LE(rows.rows_seen, c.most_rows);
  }
  EXPECT_EQ(kvtest::empty_arithmetic_jpeg(30000).size(), 96u);

  // An arithmetic-coded picture that varies in every one of its 4225 tiles
  // (a dark dot in each) pays for them with the bytes of its dots.
  kvtest::jpeg_spec dots;
  dots.width = dots.height = 65 * 64;
  dots.arithmetic = true;
  dots.pixel = [](int x, int y, uint8_t* p) { p[0] = p[1] = p[2] = x % 64 == 30 && y % 64 == 30 ? 0 : 200; };
  kvtest::write_file(dir.file("dots.jpg"), kvtest::encode_jpeg(dots));
  noted_rows all;
  EXPECT_EQ(read_noting(dir.file("dots.jpg"), all), image_read::decoded);
  EXPECT_EQ(all.rows_seen, dots.height);
}

// Only a JPEG's scan data pays for its blocks: marker segments (comments,
// APPn, tables) before the first scan or between scans, stray bytes before a
// marker and 0xFF fill bytes pay for nothing, however many. A 96-byte
// arithmetic-coded frame of 30000 × 30000 after a 64 KB comment, and a
// progressive 22000 × 22000 whose scans take 600 bytes around 1 MB of
// comments, are refused as they are without them; so is a progressive file
// of 2000 × 2000 (a floor of 23 KB) whose one whole scan takes 8 KB, with
// 100 KB of padding of each kind after it and a scan that ends at once. An AC
// scan before its component's DC scan is refused even where the data after
// it pays.
TEST(CodecHostile, PaddingPaysForNoBlocks) {
  kvtest::temp_dir dir;
  constexpr size_t padding = 100000;
  const auto after_one_scan = [](const std::string& between, const std::string& data = "") {
    return kvtest::progressive_jpeg(2000, 3, kvtest::first_scan::dc, between, data);
  };
  std::string arithmetic = kvtest::empty_arithmetic_jpeg(30000);
  arithmetic.insert(2, kvtest::jpeg_segments(0xFE, 65537));
  struct padded_case {
    const char* name;
    std::string bytes;
    int most_rows;
  };
  const padded_case cases[] = {
      {"arithmetic, a comment before the frame.jpg", arithmetic, 2048},
      {"progressive, 1 MB of comments between its scans.jpg",
       kvtest::progressive_jpeg(22000, 1, kvtest::first_scan::ac_before_dc, kvtest::jpeg_segments(0xFE, 1 << 20)),
       0},
      {"comments.jpg", after_one_scan(kvtest::jpeg_segments(0xFE, padding)), 0},
      {"app1.jpg", after_one_scan(kvtest::jpeg_segments(0xE1, padding)), 0},
      {"tables.jpg", after_one_scan(kvtest::jpeg_segments(0xDB, padding)), 0},
      {"stray bytes.jpg", after_one_scan(std::string(padding, '\x55')), 0},
      {"fill before a marker.jpg", after_one_scan(std::string(padding, '\xFF')), 0},
      {"fill in a scan.jpg", after_one_scan("", std::string(padding, '\xFF')), 0},
      {"AC before DC, then paid.jpg",
       kvtest::progressive_jpeg(2000, 3, kvtest::first_scan::ac_before_dc, "", std::string(padding, '\0')), 0},
  };
  for (const padded_case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::write_file(dir.file(c.name), c.bytes);
    noted_rows rows;
    EXPECT_EQ(read_noting(dir.file(c.name), rows), image_read::failed);
    EXPECT_LE(rows.rows_seen, c.most_rows);
  }
  EXPECT_EQ(arithmetic.size(), 96u + 65537u);

  // The same scans in order, the last one paid with data: a picture.
  kvtest::write_file(dir.file("paid.jpg"), after_one_scan(kvtest::jpeg_segments(0xFE, padding), std::string(padding, '\0')));
  noted_rows paid;
  EXPECT_EQ(read_noting(dir.file("paid.jpg"), paid), image_read::decoded);
  EXPECT_EQ(paid.rows_seen, 2000);
}

// A frame whose scans never come is refused, however the file is padded, as
// its unpadded twin is: a YCbCr frame of 2000 × 2000 (a floor of 17.6 KB
// sequential, 8.8 KB progressive) with a chroma scan alone (1 KB, 0.5 KB),
// or with the luma scan and a chroma scan (16.6 KB, 8.3 KB), then 30 KB of
// comments or 30 KB of stray bytes left in the last scan, asks for no
// picture. With every scan it opens, padded or not. Comments are seen
// through before any scan is decoded: a frame of 21000 × 21000 whose chroma
// scan (108 KB, 54 KB) comes before 1.9 MB of comments is refused at the
// memory of a refusal (it once opened at 1.2 GB).
TEST(CodecHostile, AFrameWhoseScansNeverComeIsRefusedHoweverPadded) {
  kvtest::temp_dir dir;
  constexpr int side = 2000;
  const std::string comments = kvtest::jpeg_segments(0xFE, 30000), stray(30000, '\x55');
  struct scans_case {
    const char* name;
    std::vector<int> components;
    std::string after;
    bool opens;
  };
  const scans_case cases[] = {
      {"a chroma scan alone", {2}, "", false},
      {"a chroma scan, then comments", {2}, comments, false},
      {"a chroma scan, stray bytes in it", {2}, stray, false},
      {"luma and a chroma scan, then comments", {1, 3}, comments, false},
      {"luma and a chroma scan, stray bytes in the last", {1, 3}, stray, false},
      {"every scan", {1, 2, 3}, "", true},
      {"every scan, then comments", {1, 2, 3}, comments, true},
  };
  for (bool progressive : {false, true}) {
    for (const scans_case& c : cases) {
      SCOPED_TRACE(testing::Message() << (progressive ? "progressive, " : "sequential, ") << c.name);
      const std::string bytes = kvtest::component_scans_jpeg(side, progressive, c.components, c.after);
      kvtest::write_file(dir.file("scans.jpg"), bytes);
      noted_rows rows;
      EXPECT_EQ(read_noting(dir.file("scans.jpg"), rows), c.opens ? image_read::decoded : image_read::failed);
      EXPECT_EQ(rows.starts, c.opens ? 1 : 0);
      EXPECT_EQ(rows.rows_seen, c.opens ? side : 0);
    }
    SCOPED_TRACE(progressive ? "progressive, 21000 x 21000" : "sequential, 21000 x 21000");
    const std::string file = dir.file("large.jpg");
    kvtest::write_file(file, kvtest::component_scans_jpeg(21000, progressive, {2}, kvtest::jpeg_segments(0xFE, 1900000)));
    const size_t growth = growth_in_child([&] {
      noted_rows rows;
      return read_noting(file, rows) == image_read::failed && rows.starts == 0;
    });
    EXPECT_NE(growth, SIZE_MAX) << "not refused";
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LE(growth, size_t(8) << 20);
#endif
  }
}

// Large segments beside real scan data change nothing: photos and a file
// with a restart marker after every MCU, whole and cut at 60 % of their
// bytes, open as they do without a 64 KB APP1 segment before their frame
// and 200 KB of comments before each scan after the first.
TEST(CodecHostile, SegmentsBesideRealScanDataChangeNothing) {
  kvtest::temp_dir dir;
  kvtest::jpeg_spec restarts;
  restarts.width = restarts.height = 320;
  restarts.pixel = kvtest::noise_pixel;
  restarts.restart_interval = 1;
  const std::string files[] = {
      kvtest::read_file(kvtest::test_data_dir() + "/photos/photo.jpg"),
      kvtest::read_file(kvtest::test_data_dir() + "/photos/photo_progressive.jpg"),
      kvtest::encode_jpeg(restarts),
  };
  const char* const names[] = {"photo", "progressive", "restarts"};
  for (size_t f = 0; f < std::size(files); f++) {
    for (int percent : {100, 60}) {
      SCOPED_TRACE(testing::Message() << names[f] << " at " << percent << " %");
      const std::string plain = files[f].substr(0, files[f].size() * size_t(percent) / 100);
      ASSERT_GT(plain.size(), 5000u);
      const std::string padded = kvtest::jpeg_with_segments(
          kvtest::jpeg_with_segments(plain, kvtest::jpeg_segments(0xFE, 200000), false),
          kvtest::jpeg_segments(0xE1, 65537), true);
      ASSERT_GE(padded.size(), plain.size() + 65537);
      kvtest::write_file(dir.file("plain.jpg"), plain);
      kvtest::write_file(dir.file("padded.jpg"), padded);
      cx_image want, got;
      ASSERT_TRUE(want.load(dir.file("plain.jpg")));
      ASSERT_TRUE(got.load(dir.file("padded.jpg")));
      ASSERT_EQ(got.width, want.width);
      ASSERT_EQ(got.height, want.height);
      bool same = true;
      for (int y = 0; y < want.height && same; y++)
        same = std::equal(got.pixel(0, y), got.pixel(0, y) + 3 * want.width, want.pixel(0, y));
      EXPECT_TRUE(same);
    }
  }
}

// An interlaced PNG's rows wait for its last pass at no more than 8 bits a
// sample: a 16-bit picture is held as its 8-bit twin is, in half what its
// samples take in the file (a 3000 × 3000 RGBA picture in 36 MB, not 72).
// Measured by the peak resident size of the decode, outside the checked
// trees; there the pictures are still decoded.
TEST(CodecHostile, AnInterlacedPictureIsHeldAtEightBitsASampleAtMost) {
  kvtest::temp_dir dir;
  constexpr int side = 3000;
  struct twin_case {
    const char* name;
    int colour;
  };
  const twin_case cases[] = {
      {"rgba", PNG_COLOR_TYPE_RGB_ALPHA},
      {"rgb", PNG_COLOR_TYPE_RGB},
      {"grey_alpha", PNG_COLOR_TYPE_GRAY_ALPHA},
      {"grey", PNG_COLOR_TYPE_GRAY},
  };
  for (const twin_case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t growth[2] = {};
    for (int depth : {8, 16}) {
      const std::string file = dir.file(std::string(c.name) + std::to_string(depth) + ".png");
      kvtest::write_file(file, kvtest::blank_interlaced_png(side, depth, c.colour));
      growth[depth / 16] = growth_in_child([&] {
        noted_rows rows;
        return read_noting(file, rows) == image_read::decoded && rows.rows_seen == side &&
               rows.alpha == ((c.colour & PNG_COLOR_MASK_ALPHA) != 0);
      });
      EXPECT_NE(growth[depth / 16], SIZE_MAX) << "not decoded as it should be";
    }
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LE(growth[1], growth[0] + (size_t(4) << 20));
#endif
  }
}

// Every decoder hands over whole bands of 64 rows (the last one shorter),
// each row once, top-down or, for a bottom-up BMP, from the bottom band up;
// a receiver that says stop, after a band or while the decoder is busy,
// ends the decode with no further row and no other decoder tried. An
// arithmetic-coded JPEG has no floor of bytes a block: a plain 4096 × 4096
// picture takes a few hundred bytes and still decodes.
TEST(CodecHostile, RowsComeInBandsAndAReceiverStopsEveryDecoder) {
  kvtest::temp_dir dir;
  cx_image picture(100, 300, 24);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 100; ++x) picture.pixel(x, y)[0] = uint8_t(y % 200);
  ASSERT_EQ(picture.save(dir.file("bottom_up.bmp"), 90), 1);
  ASSERT_EQ(picture.save(dir.file("plain.png"), 90), 1);
  kvtest::png_file interlaced;
  interlaced.width = 100;
  interlaced.height = 300;
  interlaced.interlaced = true;
  interlaced.samples.assign(size_t(100 * 300 * 3), 0);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 100; ++x) interlaced.samples[size_t(y * 100 + x) * 3 + 2] = uint16_t(y % 200);
  ASSERT_TRUE(kvtest::write_png(dir.file("interlaced.png"), interlaced));
  kvtest::jpeg_spec spec;
  spec.width = 100;
  spec.height = 300;
  spec.pixel = [](int, int y, uint8_t* p) { p[0] = uint8_t(y % 200), p[1] = p[2] = 0; };
  kvtest::write_file(dir.file("baseline.jpg"), kvtest::encode_jpeg(spec));
  spec.progressive = true;
  kvtest::write_file(dir.file("progressive.jpg"), kvtest::encode_jpeg(spec));
  kvtest::jpeg_spec plain;
  plain.width = plain.height = 4096;
  plain.arithmetic = true;
  const std::string arithmetic = kvtest::encode_jpeg(plain);
  ASSERT_FALSE(arithmetic.empty()) << "libjpeg codes arithmetically";
  EXPECT_LT(arithmetic.size(), 4096u);
  kvtest::write_file(dir.file("arithmetic.jpg"), arithmetic);

  struct band_case {
    const char* name;
    int height;
    bool bottom_up;
    bool busy_first;  // works before its first row (all of a file's scans or passes)
    bool first_pixels_exact;
  };
  const band_case cases[] = {
      {"bottom_up.bmp", 300, true, false, true},        {"plain.png", 300, false, false, true},
      {"interlaced.png", 300, false, true, true},       {"baseline.jpg", 300, false, false, false},
      {"progressive.jpg", 300, false, true, false},     {"arithmetic.jpg", 4096, false, false, false},
  };
  for (const band_case& c : cases) {
    SCOPED_TRACE(c.name);
    noted_rows all;
    ASSERT_EQ(read_noting(dir.file(c.name), all), image_read::decoded);
    EXPECT_EQ(all.starts, 1);
    EXPECT_EQ(all.height, c.height);
    EXPECT_EQ(all.rows_seen, c.height);
    std::vector<int> tops;
    for (int y = 0; y < c.height; y += 64) tops.push_back(y);
    if (c.bottom_up) std::reverse(tops.begin(), tops.end());
    EXPECT_EQ(all.band_tops, tops);
    if (c.first_pixels_exact) {
      for (int y = 0; y < c.height; ++y) ASSERT_EQ(all.first_pixels[size_t(y)], y % 200) << y;
    }

    noted_rows stopped;
    stopped.stop_after_bands = 1;
    EXPECT_EQ(read_noting(dir.file(c.name), stopped), image_read::stopped);
    EXPECT_EQ(stopped.starts, 1);
    EXPECT_EQ(stopped.band_tops, std::vector<int>{tops[0]});

    if (!c.busy_first) continue;
    noted_rows busy;
    busy.stop_when_busy = true;
    EXPECT_EQ(read_noting(dir.file(c.name), busy), image_read::stopped);
    EXPECT_EQ(busy.busy_calls, 1);
    EXPECT_EQ(busy.starts, 0);
  }
}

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
      {"bomb.jpg", kvtest::claim_jpeg_frame(noise_jpeg(false), 30000, 30000)},
      {"progressive_bomb.jpg", kvtest::claim_jpeg_frame(noise_jpeg(true), 30000, 30000)},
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
