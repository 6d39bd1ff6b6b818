// The view's blit kernels on levels whose three bytes are equal (what a grey
// picture's flattened image holds): the colour build and the grey build must
// show the same view. The reference samples are written here from the
// resampling formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "raster/pixel_format.h"
#include "view/blit_kernels.h"

namespace paint {
namespace {

constexpr bool grey = pixel_format::colours == 1;

struct level_fixture : ::testing::Test {
  c_dib24 level, buffer;
  int32_t weights[256];

  level_fixture() {
    for (int i = 0; i < 256; ++i) weights[i] = i;
  }
  // A level of w × h whose pixel (x, y) is v(x, y) in all three bytes.
  template <class F>
  void make_level(int w, int h, F v) {
    ASSERT_TRUE(level.create(w, h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) std::memset(level.get_ptr(x, y), v(x, y), 3);
  }
  blit_target target(int w, int h) {
    if (!buffer.bits) EXPECT_TRUE(buffer.create(w, h));
    blit_target t;
    t.buffer = &buffer;
    t.width = w, t.height = h;
    return t;
  }
  int byte(int x, int y, int c) { return buffer.get_ptr(x, y)[c]; }
  int lv(int x, int y) { return level.get_ptr(x, y)[0]; }
};

using BlitKernels = level_fixture;

TEST_F(BlitKernels, ScaleOneShowsTheGreyInAllBytes) {
  make_level(10, 10, [](int, int) { return 200; });
  blit_target out = target(4, 4);
  blt_copy_1to1(out, level, 1, 1, 1, 1, {});
  for (int c = 0; c < 3; ++c) EXPECT_EQ(byte(0, 0, c), 200);
  blit_walk w = blit_steps(0.0, 1.0, 1.0, false, false);
  w.sx = 1 << 16, w.sy = 1 << 16;
  blt_rot_nearest(out, level, w, {});
  for (int c = 0; c < 3; ++c) EXPECT_EQ(byte(3, 3, c), 200);
}

// Outside the level the kernels write the outside colour; the grey edition
// writes its first component into all three bytes.
TEST_F(BlitKernels, OutsideColour) {
  make_level(4, 4, [](int, int) { return 50; });
  blit_target out = target(8, 1);
  out.outside[0] = 10, out.outside[1] = 20, out.outside[2] = 30;
  blt_copy_1to1(out, level, 1, 1, 1, 1, {});
  EXPECT_EQ(byte(1, 0, 0), 50);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(byte(5, 0, c), grey ? 10 : 10 + 10 * c);
  blit_walk w = blit_steps(0.0, 1.0, 1.0, false, false);
  w.sx = -3 << 16;
  blt_rot_bilinear(out, level, w, weights, {});
  for (int c = 0; c < 3; ++c) EXPECT_EQ(byte(0, 0, c), grey ? 10 : 10 + 10 * c);
}

// While a selection tool is active a selected pixel moves halfway towards the
// tint: c ← (256c + ((t − c)·m) / 2) / 256, so the three bytes differ.
TEST_F(BlitKernels, SelectedGreyPixelIsTinted) {
  make_level(6, 6, [](int, int) { return 200; });
  std::vector<uint8_t> mask(6 * 6, 0);
  mask[2 * 6 + 2] = 255;
  blit_tint tint;
  tint.mask = mask.data();
  tint.mask_width = tint.mask_height = 6;
  tint.mask_stride = 6;
  blit_target out = target(3, 3);
  blt_copy_1to1(out, level, 1, 1, 1, 1, tint);
  EXPECT_EQ(byte(1, 1, 0), (200 * 256 + ((30 - 200) * 255) / 2) / 256);   // 115
  EXPECT_EQ(byte(1, 1, 1), (200 * 256 + ((20 - 200) * 255) / 2) / 256);   // 110
  EXPECT_EQ(byte(1, 1, 2), 200);
  EXPECT_EQ(byte(0, 0, 0), 200);  // not selected
}

int reference_bilinear(level_fixture& f, int32_t sx, int32_t sy, const int32_t* m) {
  const int i = sx >> 16, j = sy >> 16, fx = m[(sx >> 8) & 255], fy = m[(sy >> 8) & 255];
  return ((255 - fx) * (255 - fy) * f.lv(i, j) + fx * (255 - fy) * f.lv(i + 1, j) + (255 - fx) * fy * f.lv(i, j + 1) +
          fx * fy * f.lv(i + 1, j + 1)) >>
         16;
}

// Rotated and scaled views, one sample and n × n samples a pixel, against the
// formulas on byte 0, with a magnify table that is not the identity.
TEST_F(BlitKernels, InterpolatingKernelsMatchTheReference) {
  std::mt19937 rng(104);
  make_level(40, 40, [&](int, int) { return int(rng() % 256); });
  for (int i = 0; i < 256; ++i) weights[i] = std::min(255, i * i / 200);
  blit_target out = target(16, 16);
  blit_walk w = blit_steps(0.7, 0.9, 1.0, true, false);
  w.sx = 24 << 16, w.sy = 20 << 16;
  blt_rot_bilinear(out, level, w, weights, {});
  int bad = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int32_t sx = w.sx + x * w.dxx + y * w.dyx, sy = w.sy + x * w.dxy + y * w.dyy;
      const int want = reference_bilinear(*this, sx, sy, weights);
      for (int c = 0; c < 3; ++c) bad += byte(x, y, c) != want;
    }
  EXPECT_EQ(bad, 0);

  for (int n : {2, 4, 8}) {
    blit_walk s = blit_steps(0.3, 1.0 / n, 1.0, false, true);
    s.sx = 18 << 16, s.sy = 20 << 16;
    blt_rot_supersampled(out, level, s, n, weights, {});
    bad = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        int sum = 0;
        for (int r = 0; r < n; ++r)
          for (int k = 0; k < n; ++k) {
            const int32_t sx = s.sx + (n * x + k) * s.dxx + (n * y + r) * s.dyx;
            const int32_t sy = s.sy + (n * x + k) * s.dxy + (n * y + r) * s.dyy;
            sum += reference_bilinear(*this, sx, sy, weights);
          }
        const int want = sum / (n * n);
        for (int c = 0; c < 3; ++c) bad += byte(x, y, c) != want;
      }
    EXPECT_EQ(bad, 0) << n;
  }
}

// The work surface over white: channel 1 = 0x6400 with alpha 0xFFFF shows
// (100·255 + 0·255) >> 8 = 99; the bilinear form weighs the neighbours after
// laying each over white.
TEST_F(BlitKernels, WorkSurfaceOverWhite) {
  be_bitmap surface(8, 8);
  std::mt19937 rng(7);
  for (int y = -1; y <= 8; ++y)
    for (int x = -1; x <= 8; ++x) {
      be_pixel& p = surface.at(x, y);
      p.a = uint16_t(rng()), p.b = p.g = p.r = uint16_t(rng());
    }
  surface.at(2, 3).b = surface.at(2, 3).g = surface.at(2, 3).r = 0x6400;
  surface.at(2, 3).a = 0xFFFF;
  blit_target out = target(4, 4);
  blit_walk w = blit_steps(0.0, 1.0, 1.0, false, false);
  w.sx = 3 << 16, w.sy = 4 << 16;  // level pixel (3, 4) is surface pixel (2, 3)
  blt_surface_nearest(out, surface, w);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(byte(0, 0, c), 99);

  auto white = [&](int x, int y) {
    const be_pixel& p = surface.at(x, y);
    const int a = p.a >> 8;
    return ((255 - a) * 65280 + p.b * a) >> 16;
  };
  w = blit_steps(0.4, 0.8, 1.0, false, false);
  w.sx = (3 << 16) + 12345, w.sy = (2 << 16) + 999;
  blt_surface_bilinear(out, surface, w);
  int bad = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const int32_t sx = w.sx + x * w.dxx + y * w.dyx, sy = w.sy + x * w.dxy + y * w.dyy;
      const int i = (sx >> 16) - 1, j = (sy >> 16) - 1, fx = (sx >> 8) & 255, fy = (sy >> 8) & 255;
      const int want = ((255 - fx) * (255 - fy) * white(i, j) + fx * (255 - fy) * white(i + 1, j) +
                        (255 - fx) * fy * white(i, j + 1) + fx * fy * white(i + 1, j + 1)) >>
                       16;
      for (int c = 0; c < 3; ++c) bad += byte(x, y, c) != want;
    }
  EXPECT_EQ(bad, 0);
}

}  // namespace
}  // namespace paint
