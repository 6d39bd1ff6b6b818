/*
 * Tests the PackBits run-length coder of the stream classes, first against fixed byte sequences
 * and then against libtiff. The helpers encode and decode wrap a memory stream around one call
 * each, and mixed_row supplies random rows with a fixed seed, so a failure repeats. Packed data is
 * a chain of items, each led by a signed header byte that announces literal bytes or a repeated
 * byte. The last test writes and reads small TIFF files by hand and lets the tiffcp tool convert
 * between them; it is skipped where that tool is absent.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "base/files/stream.h"
#include "platform/core/errors.h"
#include "../support/test_util.h"

using namespace paint;

namespace {

using bytes = std::vector<uint8_t>;

bytes encode(const bytes& row) {
  c_write_stream w(new TMemoryStream);
  int n = w.write_packbits(row.data(), int(row.size()));
  // The size computed in advance must equal the number of bytes written.
  EXPECT_EQ(n, packbits_size(row.data(), int(row.size())));
  // Flush before looking at the memory stream, so that bytes the writer may still hold are
  // counted.
  w.flush();
  auto* m = static_cast<TMemoryStream*>(w.vcl_stream());
  auto* p = static_cast<const uint8_t*>(m->Memory());
  // An empty row may leave no memory block at all, and a null pointer must not be used as a range.
  bytes out = p ? bytes(p, p + m->Size()) : bytes();
  EXPECT_EQ(size_t(n), out.size());
  return out;
}

// Decodes into a destination of dest_size bytes pre-filled with 0xEE.
bytes decode(const bytes& packed, int dest_size, int packed_size = -1) {
  auto* m = new TMemoryStream;
  if (!packed.empty()) m->Write(packed.data(), int(packed.size()));
  // Writing left the position at the end, so the reader would find nothing without this.
  m->SetPosition(0);
  c_read_stream r(m);
  bytes out(size_t(dest_size), 0xEE);
  // A negative packed_size stands for the whole input. Tests pass a smaller one to stop early, or
  // a larger one to promise bytes that the stream does not have.
  r.read_packbits(out.data(), dest_size, packed_size < 0 ? int(packed.size()) : packed_size);
  return out;
}

bytes repeat(uint8_t v, int n) { return bytes(size_t(n), v); }

bytes concat(std::initializer_list<bytes> parts) {
  bytes out;
  for (const bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Rows with every kind of stretch: long and short runs, pairs, literals at the
// 127-byte limit, seeded random noise.
bytes mixed_row(std::mt19937& rng, int width) {
  bytes row;
  while (int(row.size()) < width) {
    // Lengths of 1 to 140 go past the 127-byte limit of one item, so some stretches have to be
    // split.
    int kind = int(rng() % 5), len = 1 + int(rng() % 140);
    uint8_t v = uint8_t(rng());
    // The width test cuts the last stretch, so the row comes out at exactly the width asked for.
    for (int i = 0; i < len && int(row.size()) < width; ++i) {
      switch (kind) {
        case 0: row.push_back(v); break;                          // run
        case 1: row.push_back(uint8_t(rng())); break;             // noise
        case 2: row.push_back(uint8_t(v + i / 2)); break;         // pairs
        case 3: row.push_back(uint8_t(i)); break;                 // ramp
        default: row.push_back(uint8_t(i % 3 == 0 ? v : ~v));     // short runs
      }
    }
  }
  return row;
}

}  // namespace

TEST(PackBits, EncoderFollowsTheRunAndLiteralRules) {
  bytes ramp128(128);
  for (int i = 0; i < 128; ++i) ramp128[size_t(i)] = uint8_t(i);
  struct encode_case {
    const char* name;
    bytes row;
    bytes expected;
  };
  // A header h from 0 to 126 is followed by h + 1 literal bytes; a header from -1 to -126 repeats
  // the next byte 1 - h times. So 200 equal bytes become 127 (-126) and 73 (-72). Runs shorter
  // than 3 are written as literals, also when they are the rest of a longer run: 129 equal bytes
  // end in the literal 1, 4, 4.
  const encode_case cases[] = {
      {"200 equal bytes", repeat(5, 200), {uint8_t(-126), 5, uint8_t(-72), 5}},
      {"128 bytes without repeats", ramp128,
       concat({{126}, bytes(ramp128.begin(), ramp128.begin() + 127), {0, 127}})},
      {"A A B B B B", {'A', 'A', 'B', 'B', 'B', 'B'}, {1, 'A', 'A', uint8_t(-3), 'B'}},
      {"pairs stay literal", {1, 1, 2, 2, 3}, {4, 1, 1, 2, 2, 3}},
      {"run of 3 exactly", {7, 7, 7}, {uint8_t(-2), 7}},
      {"run then literal", {7, 7, 7, 1}, {uint8_t(-2), 7, 0, 1}},
      {"single byte", {9}, {0, 9}},
      {"empty row", {}, {}},
      {"run of 127 then 1", repeat(4, 128), {uint8_t(-126), 4, 0, 4}},
      {"run of 127 then 2", repeat(4, 129), {uint8_t(-126), 4, 1, 4, 4}},
  };
  for (const auto& c : cases) EXPECT_EQ(encode(c.row), c.expected) << c.name;
}

TEST(PackBits, EncoderNeverWritesTheReservedHeadersAndRoundTrips) {
  std::mt19937 rng(1234);
  for (int t = 0; t < 200; ++t) {
    bytes row = mixed_row(rng, 1 + int(rng() % 600));
    bytes packed = encode(row);
    for (size_t i = 0; i < packed.size();) {
      int8_t h = int8_t(packed[i]);
      // -128 is the header that decoders skip, while -127 and 127 would mean items of 128 bytes,
      // one more than this encoder puts in an item.
      ASSERT_NE(h, -128);
      ASSERT_NE(h, -127);
      ASSERT_NE(h, 127);
      // Steps to the next header: a literal takes its header plus h + 1 bytes, a run always two
      // bytes.
      i += h >= 0 ? size_t(h) + 2 : 2;
    }
    ASSERT_EQ(decode(packed, int(row.size())), row) << "case " << t;
  }
}

TEST(PackBits, DecoderSkipsNopHeadersAndRejectsOverflow) {
  // The skipped header takes one byte and has no data, so the 1 after it is read as the header of
  // a two-byte literal.
  EXPECT_EQ(decode({uint8_t(-128), 1, 'x', 'y'}, 2), (bytes{'x', 'y'}));
  // Decoding stops at the packed size even when the destination is not full.
  EXPECT_EQ(decode({uint8_t(-2), 3, 0, 9}, 5, 2), (bytes{3, 3, 3, 0xEE, 0xEE}));
  {
    auto* m = new TMemoryStream;
    const bytes packed = {uint8_t(-2), 3, 1, 7, 8, uint8_t(-128)};
    m->Write(packed.data(), int(packed.size()));
    m->SetPosition(0);
    c_read_stream r(m);
    bytes dest(8, 0xEE);
    // Three bytes from the run and two from the literal.
    EXPECT_EQ(r.read_packbits(dest.data(), 8, int(packed.size())), 5);  // the skipped header adds nothing
  }

  auto m = new TMemoryStream;
  // -9 asks for 10 copies, one more than the destination holds.
  bytes run10 = {uint8_t(-9), 1};
  m->Write(run10.data(), 2);
  m->SetPosition(0);
  c_read_stream r(m);
  bytes dest(9, 0xEE);
  EXPECT_THROW(r.read_packbits(dest.data(), 9, 2), kv_error);
  EXPECT_EQ(dest, bytes(9, 0xEE));  // nothing of the item was written

  EXPECT_THROW(decode({4, 1, 2, 3, 4, 5}, 4), kv_error);       // literal of 5 into 4
  // The header promises 6 bytes and the packed size of 7 allows them, but the stream holds just 2.
  EXPECT_THROW(decode({5, 1, 2}, 10, 7), kv_error);             // input ends early
  EXPECT_THROW(decode({uint8_t(-3)}, 10, 2), kv_error);         // run without its byte
}

// ---- cross-check with libtiff's tiffcp ------------------------------------

namespace {

// A one-strip, 8-bit grey little-endian TIFF; compression 1 (none) or 32773
// (PackBits, the rows encoded one by one).
std::string make_tiff(int w, int h, const bytes& strip, int compression) {
  std::string t = "II";
  // Low byte first, as the "II" mark at the start of the file declares.
  auto u16 = [&](uint16_t v) { t += char(v & 0xFF), t += char(v >> 8); };
  auto u32 = [&](uint32_t v) { u16(uint16_t(v)), u16(uint16_t(v >> 16)); };
  u16(42);
  u32(8);
  const int entries = 10;
  // Pixels start after the 8-byte header, the 2-byte entry count, ten entries of 12 bytes and the
  // 4-byte link to a next directory: 134. The entry calls below must match that count, or the
  // offset is wrong.
  uint32_t data_at = 8 + 2 + entries * 12 + 4;
  u16(entries);
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
    u16(tag), u16(type), u32(1);
    // A 16-bit value sits in the first half of the 4-byte field, and the rest is filled with
    // zeros.
    if (type == 3) u16(uint16_t(value)), u16(0);
    else u32(value);
  };
  // TIFF wants the entries in ascending order of tag.
  entry(256, 4, uint32_t(w));
  entry(257, 4, uint32_t(h));
  entry(258, 3, 8);
  entry(259, 3, uint32_t(compression));
  entry(262, 3, 1);
  entry(273, 4, data_at);
  entry(277, 3, 1);
  entry(278, 4, uint32_t(h));
  entry(279, 4, uint32_t(strip.size()));
  entry(284, 3, 1);
  // A zero link: no further directory follows.
  u32(0);
  t.append(strip.begin(), strip.end());
  return t;
}

// What parse_tiff keeps from the directory. The lists offsets and counts run in parallel, with one
// element per strip.
struct tiff_info {
  int width = 0, height = 0, compression = 0;
  std::vector<uint32_t> offsets, counts, rows_per_strip{0};
};

uint32_t le(const std::string& s, size_t at, int n) {
  if (at + size_t(n) > s.size()) throw std::runtime_error("short tiff");
  uint32_t v = 0;
  // Goes from the last byte to the first, so the bytes 34 12 (hex) become 0x1234. Reading past the
  // end throws instead.
  for (int i = n - 1; i >= 0; --i) v = v << 8 | uint8_t(s[at + size_t(i)]);
  return v;
}

tiff_info parse_tiff(const std::string& t) {
  if (t.substr(0, 2) != "II") throw std::runtime_error("not a little-endian tiff");
  tiff_info info;
  size_t ifd = le(t, 4, 4);
  int n = int(le(t, ifd, 2));
  for (int i = 0; i < n; ++i) {
    size_t e = ifd + 2 + size_t(i) * 12;
    uint32_t tag = le(t, e, 2), type = le(t, e + 2, 2), count = le(t, e + 4, 4);
    int size = type == 3 ? 2 : 4;
    // Values that fit into 4 bytes are stored in the entry itself; otherwise the field holds their
    // offset in the file. Two 16-bit values fit, two 32-bit ones do not.
    size_t at = count * size_t(size) <= 4 ? e + 8 : le(t, e + 8, 4);
    std::vector<uint32_t> values;
    for (uint32_t k = 0; k < count; ++k) values.push_back(le(t, at + k * size_t(size), size));
    if (tag == 256) info.width = int(values[0]);
    if (tag == 257) info.height = int(values[0]);
    if (tag == 259) info.compression = int(values[0]);
    if (tag == 273) info.offsets = values;
    if (tag == 279) info.counts = values;
  }
  return info;
}

bool have_tiffcp() { return std::system("command -v tiffcp >/dev/null 2>&1") == 0; }

}  // namespace

TEST(PackBits, AgreesWithLibtiffBothWays) {
  if (!have_tiffcp()) GTEST_SKIP() << "tiffcp (libtiff-tools) is not installed";
  kvtest::temp_dir dir;
  const int w = 300, h = 24;
  std::mt19937 rng(99);
  bytes image;
  std::vector<bytes> rows;
  for (int y = 0; y < h; ++y) {
    rows.push_back(mixed_row(rng, w));
    image.insert(image.end(), rows.back().begin(), rows.back().end());
  }

  // libtiff encodes, we decode.
  kvtest::write_file(dir.file("plain.tif"), make_tiff(w, h, image, 1));
  // Asking for h rows per strip puts the whole image in one strip, which a single decode call can
  // take. The paths are quoted for the shell.
  std::string cmd = "tiffcp -c packbits -r " + std::to_string(h) + " '" + dir.file("plain.tif") +
                    "' '" + dir.file("packed_by_libtiff.tif") + "' 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string packed_tiff = kvtest::read_file(dir.file("packed_by_libtiff.tif"));
  tiff_info info = parse_tiff(packed_tiff);
  // Makes sure the tool really packed the data, as raw pixels would not test the decoder.
  ASSERT_EQ(info.compression, 32773);
  ASSERT_EQ(info.offsets.size(), 1u);  // one strip, as asked with -r
  ASSERT_EQ(info.counts.size(), 1u);
  bytes strip(packed_tiff.begin() + info.offsets[0],
              packed_tiff.begin() + info.offsets[0] + info.counts[0]);
  // Items carry no row marks, so the rows packed one after another decode as one stream of 300 *
  // 24 = 7200 bytes.
  bytes decoded = decode(strip, w * h);
  EXPECT_EQ(decoded, image);

  // We encode row by row, libtiff decodes.
  bytes ours;
  // Each row is encoded on its own, so no run or literal crosses the end of a row, as TIFF
  // requires.
  for (const bytes& row : rows) {
    bytes p = encode(row);
    ours.insert(ours.end(), p.begin(), p.end());
  }
  kvtest::write_file(dir.file("packed_by_us.tif"), make_tiff(w, h, ours, 32773));
  cmd = "tiffcp -c none -r " + std::to_string(h) + " '" + dir.file("packed_by_us.tif") + "' '" +
        dir.file("unpacked.tif") + "' 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string plain = kvtest::read_file(dir.file("unpacked.tif"));
  info = parse_tiff(plain);
  ASSERT_EQ(info.compression, 1);
  bytes back;
  // Joins the strips in file order, however many the tool wrote.
  for (size_t s = 0; s < info.offsets.size(); ++s)
    back.insert(back.end(), plain.begin() + info.offsets[s],
                plain.begin() + info.offsets[s] + info.counts[s]);
  EXPECT_EQ(back, image);
}
