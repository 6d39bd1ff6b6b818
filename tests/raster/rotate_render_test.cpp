#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "raster/bitmap/bitmap2.h"
#include "raster/bitmap/rotate_render.h"

namespace paint {
namespace {

// Source pixel (i, j) holds B = i, G = j, R = 7, A = 200: every rendered
// pixel tells where it was read.
void fill_coordinates(c_bitmap2<unsigned char, 4>& src) {
  for (int j = 0; j < src.height; j++)
    for (int i = 0; i < src.width; i++) {
      unsigned char* p = src.pixel(i, j);
      p[0] = uint8_t(i);
      p[1] = uint8_t(j);
      p[2] = 7;
      p[3] = 200;
    }
}

TEST(Bitmap2Test, BorderSurroundsThePixels) {
  c_bitmap2<unsigned char, 4> b(5, 3);
  EXPECT_EQ(b.stride, 7 * 4);
  EXPECT_EQ(b.length, size_t(7 * 5 * 4));
  EXPECT_EQ(b.origin, b.buffer + b.stride + 4);
  for (size_t i = 0; i < b.length; i++) ASSERT_EQ(b.buffer[i], 0);
  EXPECT_EQ(b.pixel(-1, -1), b.buffer);
  EXPECT_EQ(b.pixel(5, 3) + 4, b.buffer + b.length);
}

TEST(RotateRenderTest, UnturnedSourceShiftsUpAndLeftByOne) {
  c_bitmap2<unsigned char, 4> src(64, 64);
  fill_coordinates(src);
  const c_rotation r{64, 64, 128, 128, 0.0, 1.0};
  std::vector<uint8_t> tile(64 * 64 * 4);
  // Canvas pixel (X, Y) shows source pixel (X − 64 + 1, Y − 64 + 1) when it is
  // inside columns and rows 0 … 62; tiles (0, 0) … (1, 1) cover the canvas 0 … 127.
  for (int row = 0; row < 2; row++) {
    for (int col = 0; col < 2; col++) {
      render_rotated_tile(tile.data(), src, r, col, row);
      for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
          const int i = col * 64 + x - 63, j = row * 64 + y - 63;
          const uint8_t* d = &tile[(y * 64 + x) * 4];
          if (i >= 0 && i < 63 && j >= 0 && j < 63) {
            ASSERT_EQ(d[0], i);
            ASSERT_EQ(d[1], j);
            ASSERT_EQ(d[3], 200);
          } else {
            ASSERT_EQ(d[0] & d[1] & d[2], 255) << col << row << x << y;
            ASSERT_EQ(d[3], 0);
          }
        }
      }
    }
  }
  EXPECT_TRUE(rotated_tile_touches(r, src, 1, 1));
  EXPECT_TRUE(rotated_tile_touches(r, src, 0, 0));  // pixel (63, 63) shows source (0, 0)
  EXPECT_FALSE(rotated_tile_touches(r, src, 2, 1));
  EXPECT_FALSE(rotated_tile_touches(r, src, 5, 9));
}

TEST(RotateRenderTest, TouchTestNeverMissesARenderedPixel) {
  // The source's 126 × 126 readable area, turned at random angles about the
  // centre of a 640 × 640 canvas: every tile with an opaque pixel must be
  // found by the corner test, and the test must rule out most of the others.
  c_bitmap2<unsigned char, 4> src(128, 128);
  fill_coordinates(src);
  std::mt19937 gen(42);
  std::uniform_real_distribution<double> angle(-7.0, 7.0);
  std::vector<uint8_t> tile(64 * 64 * 4);
  uint64_t checksum = 0;
  for (int n = 0; n < 12; n++) {
    const c_rotation r{256, 256, 384, 384, angle(gen), 1.0};
    int touched = 0;
    for (int row = 0; row < 10; row++) {
      for (int col = 0; col < 10; col++) {
        render_rotated_tile(tile.data(), src, r, col, row);
        bool opaque = false;
        for (int k = 0; k < 64 * 64; k++) {
          opaque |= tile[k * 4 + 3] != 0;
          checksum = checksum * 31 + tile[k * 4] + tile[k * 4 + 1] * 7;
        }
        const bool touches = rotated_tile_touches(r, src, col, row);
        touched += touches;
        if (opaque) {
          ASSERT_TRUE(touches) << r.angle << " " << col << "," << row;
        }
      }
    }
    EXPECT_LE(touched, 25) << r.angle;  // a 128-pixel square turned spans at most 4 × 4 tiles, plus slack
  }
  EXPECT_NE(checksum, 0u);
}

TEST(RotateRenderTest, FarTilesStayInRange) {
  // Positions far from the source leave the 32-bit range of 16.16 values.
  c_bitmap2<unsigned char, 4> src(64, 64);
  fill_coordinates(src);
  const c_rotation r{29000, 29000, 29056, 29056, 0.7, 1.0};
  std::vector<uint8_t> tile(64 * 64 * 4);
  render_rotated_tile(tile.data(), src, r, 0, 0);
  for (int k = 0; k < 64 * 64; k++) ASSERT_EQ(tile[k * 4 + 3], 0);
  EXPECT_FALSE(rotated_tile_touches(r, src, 0, 0));
  EXPECT_FALSE(rotated_tile_touches(r, src, 468, 0));
}

}  // namespace
}  // namespace paint
