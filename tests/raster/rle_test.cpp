/*
 * Checks the run-length coder for planes of bytes. In the packed form a control byte n above 0
 * repeats the next byte n times, and a negative one is followed by that many literal bytes. The
 * tests pin the packer's exact output and take it back through the decoder, then try the length
 * helpers alone, then feed the decoder hand-made controls and corrupt data. The tables name their
 * rows through SCOPED_TRACE, so a failure tells which plane caused it.
 */
#include "raster/tiles/rle.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/errors.h"

using namespace paint;
using bytes = std::vector<uint8_t>;

namespace {

bytes repeat(int n, uint8_t v) { return bytes(n, v); }

bytes concat(std::initializer_list<bytes> parts) {
  bytes out;
  for (const bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace

// The packer's output for planes that show each rule of the walk.
TEST(Rle, PackerWritesTheTabledItems) {
  // A run goes out first, even a run of one, and a literal follows it. So 1, 2, 3, 4 becomes run
  // 1×1, literal 0xFE (-2) with 2 and 3, and the last element as a run of one.
  struct Case {
    const char* name;
    bytes plane;
    bytes packed;
  } cases[] = {
      {"four different values", {1, 2, 3, 4}, {1, 1, 0xFE, 2, 3, 1, 4}},
      {"one value", {9}, {1, 9}},
      {"run then literal", {7, 7, 7, 1, 2, 3}, {3, 7, 0xFE, 1, 2, 1, 3}},
      // The literal ends at the first equal pair and takes its first element.
      {"literal stops at a pair", {5, 1, 2, 2, 6}, {1, 5, 0xFE, 1, 2, 1, 2, 1, 6}},
      {"run of 128 splits", repeat(128, 4), {127, 4, 1, 4}},
      {"plane of 4096 equal bytes", repeat(4096, 0),
       concat({[] {
                 // 4096 = 32 · 127 + 32, hence 32 full runs and a last one of 32.
                 bytes b;
                 for (int i = 0; i < 32; ++i) b.insert(b.end(), {127, 0});
                 return b;
               }(),
               {32, 0}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.plane.size());
    EXPECT_EQ(rle_packed_size(c.plane.data(), n, 1), static_cast<int>(c.packed.size()));
    // The spare bytes leave room for a result slightly too long, which the count check then
    // reports; a skipped byte shows as 0xCC.
    bytes out(c.packed.size() + 8, 0xCC);
    EXPECT_EQ(rle_pack(out.data(), c.plane.data(), n, 1), static_cast<int>(c.packed.size()));
    out.resize(c.packed.size());
    EXPECT_EQ(out, c.packed);
    bytes back(n);
    // The result counts packed bytes read, not samples written: 4 for the 128 equal values.
    EXPECT_EQ(rle_unpack(back.data(), c.packed.data(), static_cast<int>(c.packed.size()), n, 1),
              static_cast<int>(c.packed.size()));
    EXPECT_EQ(back, c.plane);
  }
}

TEST(Rle, RunAndLiteralLengths) {
  const bytes p = {3, 3, 3, 1, 2, 2};
  const uint8_t* end = p.data() + p.size();
  EXPECT_EQ(rle_run_length(p.data(), end, 1), 3);
  EXPECT_EQ(rle_run_length(p.data() + 5, end, 1), 1);
  EXPECT_EQ(rle_literal_length(p.data() + 3, end, 1), 2);  // 1, 2 then the pair 2, 2
  // Starting right on a pair still gives 1, the pair's first element.
  EXPECT_EQ(rle_literal_length(p.data() + 4, end, 1), 1);
  EXPECT_EQ(rle_literal_length(p.data() + 5, end, 1), 0);  // one element left
  EXPECT_EQ(rle_literal_length(end, end, 1), 0);
  // Stride: only every fourth byte belongs to the plane.
  const bytes q = {1, 9, 9, 9, 1, 8, 8, 8, 2};
  // Bytes 0, 4 and 8 hold 1, 1, 2. The end pointer stands just past the last sample, not a whole
  // stride further.
  EXPECT_EQ(rle_run_length(q.data(), q.data() + q.size(), 4), 2);
}

// The decoder also takes the two controls the packer never writes.
TEST(Rle, DecoderControls) {
  bytes literal128 = {0x80};
  for (int i = 0; i < 128; ++i) literal128.push_back(static_cast<uint8_t>(i * 3));
  // Control 0 still uses up its value byte; otherwise 77 would be read as the next control.
  struct Case {
    const char* name;
    bytes packed;
    int count;
    bytes expected;
  } cases[] = {
      {"control 0 writes nothing", {0, 77, 2, 5}, 2, {5, 5}},
      {"control -128 copies 128 bytes", literal128, 128, bytes(literal128.begin() + 1, literal128.end())},
      {"control -127", concat({{0x81}, repeat(127, 6)}), 127, repeat(127, 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bytes out(c.count);
    EXPECT_EQ(rle_unpack(out.data(), c.packed.data(), static_cast<int>(c.packed.size()), c.count, 1),
              static_cast<int>(c.packed.size()));
    EXPECT_EQ(out, c.expected);
  }
}

// Corrupt data is refused before a byte lands outside the plane; the output
// vectors have exactly the plane's size, so AddressSanitizer sees any overrun.
TEST(Rle, CorruptPlanesThrowWithoutWritingOutside) {
  struct Case {
    const char* name;
    bytes packed;
    int count;
    int stride;
  } cases[] = {
      {"empty input", {}, 4, 1},
      {"run without its value", {4}, 4, 1},
      {"literal cut short", {0xFC, 1, 2}, 4, 1},
      {"run past the plane", {5, 1}, 4, 1},
      {"literal past the plane", {0xFB, 1, 2, 3, 4, 5}, 4, 1},
      {"run past the plane at a stride", {3, 1, 2, 1}, 4, 4},
      {"ends before the plane is full", {2, 1}, 4096, 1},
      {"second run overshoots 4096", {127, 0, 127, 0}, 200, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last sample needs one byte, not a full stride: 4 samples at stride 4 take 13 bytes, so a
    // fifth, at index 16, would land outside.
    std::vector<uint8_t> out((c.count - 1) * c.stride + 1);
    try {
      rle_unpack(out.data(), c.packed.data(), static_cast<int>(c.packed.size()), c.count, c.stride);
      ADD_FAILURE() << "no error";
    } catch (const kv_error& e) {
      EXPECT_STREQ(e.what(), "error");
    }
  }
}
