/*
 * Checks the tone curve and HSV filters on blocks of 64 by 64 BGRA pixels held in plain vectors.
 * Source bytes come from generators with fixed seeds, so a failing pixel fails again on the next
 * run. Each test runs a filter from a source into a separate output and compares it with values
 * worked out from the tables. An optional selection, one byte per pixel, then decides how much of
 * the filtered result reaches the output.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "raster/tiles/tile_filter.h"

namespace paint {
namespace {

constexpr int block_bytes = 64 * 64 * 4;

std::vector<uint8_t> random_block(uint32_t seed) {
  std::mt19937 gen(seed);
  std::vector<uint8_t> b(block_bytes);
  for (auto& v : b) v = uint8_t(gen());
  return b;
}

// Default tables map each value to itself, so a partly selected pixel mixes two equal values. The
// random selection shows that rounding in the mix does not shift them.
TEST(TileFilterTest, IdentityTablesLeaveEveryPixel) {
  const std::vector<uint8_t> src = random_block(7);
  std::vector<uint8_t> sel(64 * 64);
  std::mt19937 gen(3);
  for (auto& m : sel) m = uint8_t(gen());
  for (bool with_selection : {false, true}) {
    const c_selection_block s = with_selection ? c_selection_block{sel.data(), 64} : c_selection_block{};
    std::vector<uint8_t> out(block_bytes, 0);
    tone_curve_block(out.data(), src.data(), c_tone_curve_tables(), s);
    EXPECT_EQ(out, src) << with_selection;
  }
}

TEST(TileFilterTest, ToneCurveAppliesChannelThenMasterTables) {
  // Each table differs, so a swapped channel or a reversed table order shows. Blue 10 goes through
  // master to 10 ^ 15 = 5; red 0 becomes 255, then 240.
  c_tone_curve_tables t;
  for (int i = 0; i < 256; i++) {
    t.red[i] = uint8_t(255 - i);
    t.green[i] = uint8_t(i / 2);
    t.blue[i] = 10;
    t.alpha[i] = uint8_t(i | 1);
    t.master[i] = uint8_t(i ^ 0x0F);
  }
  const std::vector<uint8_t> src = random_block(11);
  std::vector<uint8_t> out(block_bytes);
  tone_curve_block(out.data(), src.data(), t, {});
  for (int i = 0; i < 64 * 64; i++) {
    const uint8_t* s = &src[i * 4];
    const uint8_t* d = &out[i * 4];
    ASSERT_EQ(d[0], t.master[10]);
    ASSERT_EQ(d[1], t.master[s[1] / 2]);
    ASSERT_EQ(d[2], t.master[255 - s[2]]);
    ASSERT_EQ(d[3], s[3] | 1);  // alpha: its own table, no master
  }
}

TEST(TileFilterTest, SelectionMixesBetweenUnfilteredAndFiltered) {
  c_tone_curve_tables t;
  for (int i = 0; i < 256; i++) t.master[i] = 100;  // every colour channel filters to 100
  std::vector<uint8_t> src(block_bytes, 200);
  std::vector<uint8_t> sel(64 * 64, 0);
  // Left half unselected, right half fully selected, one pixel at 128.
  for (int y = 0; y < 64; y++)
    for (int x = 32; x < 64; x++) sel[y * 64 + x] = 255;
  sel[5 * 64 + 40] = 128;
  std::vector<uint8_t> out(block_bytes);
  tone_curve_block(out.data(), src.data(), t, {sel.data(), 64});
  for (int y = 0; y < 64; y++) {
    for (int x = 0; x < 64; x++) {
      const uint8_t* d = &out[(y * 64 + x) * 4];
      int want = x < 32 ? 200 : 100;
      // The sum is 3264156, and the shift cuts 49.8 down to 49.
      if (x == 40 && y == 5) want = 149;  // 100 + ((100 × 127 × 257 + 256) >> 16)
      ASSERT_EQ(d[0], want) << x << "," << y;
      ASSERT_EQ(d[2], want);
      ASSERT_EQ(d[3], 200);  // identity alpha table
    }
  }
}

TEST(TileFilterTest, HsvRemapsHueAndKeepsAlpha) {
  c_hsv_tables t;
  // A turn of 120 degrees that wraps: 0 goes to 120, 300 to 60.
  for (int h = 0; h < 360; h++) t.hue[h] = (h + 120) % 360;
  std::vector<uint8_t> src = random_block(5);
  // Pixel 0 pure red, pixel 1 grey: red turns green, grey has no hue to turn.
  const uint8_t red[4] = {0, 0, 255, 77}, grey[4] = {90, 90, 90, 3};
  std::memcpy(&src[0], red, 4);
  std::memcpy(&src[4], grey, 4);
  std::vector<uint8_t> dst = random_block(6);  // alpha must survive from dst
  const std::vector<uint8_t> before = dst;
  hsv_block(dst.data(), src.data(), t, {});
  EXPECT_EQ(dst[0], 0);
  EXPECT_EQ(dst[1], 255);
  EXPECT_EQ(dst[2], 0);
  EXPECT_EQ(dst[4], 90);
  EXPECT_EQ(dst[6], 90);
  for (int i = 0; i < 64 * 64; i++) ASSERT_EQ(dst[i * 4 + 3], before[i * 4 + 3]) << i;

  // Unselected pixels are not written at all, even where dst differs from src.
  std::vector<uint8_t> sel(64 * 64, 0);
  sel[0] = 255;
  std::vector<uint8_t> dst2 = random_block(8);
  const std::vector<uint8_t> before2 = dst2;
  hsv_block(dst2.data(), src.data(), t, {sel.data(), 64});
  EXPECT_EQ(dst2[1], 255);
  // Comparison starts at byte 4 because pixel 0 is the selected one.
  EXPECT_TRUE(std::equal(dst2.begin() + 4, dst2.end(), before2.begin() + 4));
}

}  // namespace
}  // namespace paint
