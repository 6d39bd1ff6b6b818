// The view's blit kernels on levels whose three bytes are equal (what a grey
// picture's flattened image holds): the colour build and the grey build must
// show the same view. The reference samples are written here from the
// resampling formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "raster/pixel_format.h"
#include "base/cpu_targets.h"
#include "view/blit_kernels.h"
#include "view/blit_kernels_forms.h"
#include "view/pic_view.h"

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
    if (!buffer.bits) {
      EXPECT_TRUE(buffer.create(w, h));
    }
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

// The faster forms write exactly the plain forms' bytes: seeded random levels
// (down to 1 × 1), walks (rotated, mirrored, starting outside, far outside,
// near the 32-bit limits where positions wrap), rectangles (clipped on every
// side), tints and weight tables. Every byte is compared, and the checksums of
// all outputs of the two forms must agree.
TEST(BlitKernelForms, FasterFormsWriteThePlainFormsBytes) {
  std::mt19937 rng(5103);
  auto pick = [&](int lo, int hi) { return lo + int(rng() % uint32_t(hi - lo + 1)); };
  uint64_t sum_plain = 1469598103934665603ull, sum_fast = sum_plain;
  auto fold = [](uint64_t& h, const c_dib24& d) {
    for (int y = 0; y < d.height; ++y)
      for (int x = 0; x < d.width * 3; ++x) h = (h ^ d.get_ptr(0, y)[x]) * 1099511628211ull;
  };
  int differing = 0;
  for (int round = 0; round < 3000; ++round) {
    c_dib24 level, plain, fast;
    const int lw = pick(1, 40), lh = pick(1, 40);
    ASSERT_TRUE(level.create(lw, lh));
    for (int y = 0; y < lh; ++y)
      for (int x = 0; x < lw * 3; ++x) level.get_ptr(0, y)[x] = uint8_t(rng());
    const int bw = pick(1, 30), bh = pick(1, 20);
    ASSERT_TRUE(plain.create(bw, bh));
    ASSERT_TRUE(fast.create(bw, bh));
    for (int y = 0; y < bh; ++y)
      for (int x = 0; x < bw * 3; ++x) plain.get_ptr(0, y)[x] = fast.get_ptr(0, y)[x] = uint8_t(rng());

    blit_target a, b;
    a.buffer = &plain, b.buffer = &fast;
    a.x0 = b.x0 = pick(-8, bw), a.y0 = b.y0 = pick(-8, bh);
    a.width = b.width = pick(0, bw + 10), a.height = b.height = pick(0, bh + 10);
    for (int c = 0; c < 3; ++c) a.outside[c] = b.outside[c] = uint8_t(rng());

    std::vector<uint8_t> mask(size_t(lw * 8 + 20) * size_t(lh * 8 + 20));
    for (uint8_t& m : mask) m = rng() % 3 ? uint8_t(rng()) : 0;
    blit_tint tint;
    if (rng() & 1) {
      tint.mask = mask.data();
      tint.mask_width = lw * 8 + 20, tint.mask_height = lh * 8 + 20, tint.mask_stride = tint.mask_width;
      tint.factor = 1 << pick(0, 3), tint.shift = pick(0, 2);
      for (uint8_t& c : tint.colour) c = uint8_t(rng());
    }
    int32_t table[256];
    make_magnify_table(std::ldexp(1.0, pick(-4, 4)), table);

    // A walk: mostly around the level, sometimes anywhere in 32 bits.
    blit_walk w = blit_steps(std::uniform_real_distribution<double>(0, 7)(rng),
                             std::ldexp(1.0, pick(-3, 3)) * (1 + (rng() % 100) / 100.0), 1.0, rng() & 1, rng() & 1);
    w.sx = int32_t(pick(-5 << 16, (lw + 5) << 16)), w.sy = int32_t(pick(-5 << 16, (lh + 5) << 16));
    if (round % 10 == 0) w.sx = int32_t(rng()), w.dxx = int32_t(rng()), w.dyy = int32_t(rng());
    if (round % 10 == 1) w.sx = INT32_MAX - pick(0, 1 << 20), w.dxx = pick(1 << 16, 1 << 24);

    const int kind = round % 4;
    if (kind == 0) {
      const int ix = pick(-10, lw + 10), iy = pick(-10, lh + 10), sx = rng() & 1 ? 1 : -1, sy = rng() & 1 ? 1 : -1;
      blt_copy_1to1_plain(a, level, ix, iy, sx, sy, tint);
      blt_copy_1to1(b, level, ix, iy, sx, sy, tint);
    } else if (kind == 1) {
      blt_rot_nearest_plain(a, level, w, tint);
      blt_rot_nearest(b, level, w, tint);
    } else if (kind == 2) {
      blt_rot_bilinear_plain(a, level, w, table, tint);
      blt_rot_bilinear(b, level, w, table, tint);
    } else {
      const int n = 2 << pick(0, 2);
      blt_rot_supersampled_plain(a, level, w, n, table, tint);
      blt_rot_supersampled(b, level, w, n, table, tint);
    }
    fold(sum_plain, plain);
    fold(sum_fast, fast);
    for (int y = 0; y < bh; ++y) differing += std::memcmp(plain.get_ptr(0, y), fast.get_ptr(0, y), size_t(bw) * 3) != 0;
    if (differing) {
      ADD_FAILURE() << "round " << round << " (kernel " << kind << ")";
      break;
    }
  }
  EXPECT_EQ(sum_fast, sum_plain);
}

// The supersampled kernel against its plain form where the whole rectangle's
// sub-samples lie in one place: all where the vector forms read (and just off
// the column they must not reach), all beyond each edge (starting exactly on
// the right and bottom limits), across each edge, clipped by the buffer, in
// the first and last column or row a sample may start in, and a row whose
// 32-bit positions wrap from beyond the right edge back over the level. Each
// case's sub-samples are counted first, so that the table keeps testing what
// it names.
TEST(BlitKernelForms, SupersampledRectanglesInsideOutsideAndAcross) {
  // partly: some inside, not all where the vector forms read.
  enum class where { vector_only, none_inside, partly };
  // turned: 30°; wrapping: four sub-samples go round 2^32 and one pixel
  // left; one_column, one_row: the walk stays in a column (row) of the level.
  enum class walk { turned, wrapping, one_column, one_row };
  // The placed point: the drawn sub-samples' bounding box puts its `anchor`
  // corner (0 left/top, 1 right/bottom) at (ax, ay) in 16.16.
  struct place {
    const char* name;
    int anchor_x, anchor_y;
    int64_t ax, ay;
    bool clipped, mirrored;
    walk kind;
    where expect;
  };
  constexpr int lw = 200, lh = 160, bw = 24, bh = 16;
  constexpr int64_t one = 65536;
  const place cases[] = {
      {"inside", 0, 0, 20 * one, 30 * one, false, false, walk::turned, where::vector_only},
      {"inside, mirrored", 0, 0, 20 * one, 30 * one, false, true, walk::turned, where::vector_only},
      {"inside, clipped", 0, 0, 20 * one, 30 * one, true, false, walk::turned, where::vector_only},
      {"touching the last vector column", 1, 1, (lw - 2) * one - 1, (lh - 1) * one - 1, false, false, walk::turned,
       where::vector_only},
      {"on the last vector column", 1, 0, (lw - 2) * one, 30 * one, false, false, walk::turned, where::partly},
      {"beyond the left edge", 1, 0, -1, 30 * one, false, false, walk::turned, where::none_inside},
      {"beyond the right edge", 0, 0, (lw - 1) * one, 30 * one, false, false, walk::turned, where::none_inside},
      {"above the top edge", 0, 1, 20 * one, -1, false, false, walk::turned, where::none_inside},
      {"below the bottom edge", 0, 0, 20 * one, (lh - 1) * one, false, false, walk::turned, where::none_inside},
      {"beyond the right edge, clipped", 0, 0, (lw - 1) * one, 30 * one, true, true, walk::turned, where::none_inside},
      {"across the left edge", 0, 0, -10 * one, 30 * one, false, false, walk::turned, where::partly},
      {"across the right edge", 1, 0, (lw + 10) * one, 30 * one, false, false, walk::turned, where::partly},
      {"across the top edge", 0, 0, 20 * one, -10 * one, false, false, walk::turned, where::partly},
      {"across the bottom edge", 0, 1, 20 * one, (lh + 10) * one, false, true, walk::turned, where::partly},
      {"across a corner, clipped", 1, 1, 10 * one, 10 * one, true, false, walk::turned, where::partly},
      {"just across the top edge, clipped", 0, 1, 20 * one, one, true, false, walk::turned, where::partly},
      {"just across the left edge, clipped", 1, 0, one, 30 * one, true, false, walk::turned, where::partly},
      {"wrapping back over the level", 0, 0, (lw + 20) * one, 30 * one, false, false, walk::wrapping, where::partly},
      {"in the last column a sample starts in", 0, 0, (lw - 2) * one + one / 2, 30 * one, false, false,
       walk::one_column, where::partly},
      {"in the last row a sample starts in", 0, 0, 20 * one, (lh - 2) * one + one / 2, false, false, walk::one_row,
       where::vector_only},
      {"in the first column", 0, 0, 0, 30 * one, false, false, walk::one_column, where::vector_only},
      {"in the first row", 0, 0, 20 * one, 0, false, false, walk::one_row, where::vector_only},
      {"in the first column, across the top edge", 0, 0, 0, -10 * one, false, false, walk::one_column, where::partly},
      {"in the first row, across the left edge", 0, 0, -10 * one, 0, false, false, walk::one_row, where::partly},
      {"in the last row, across the left edge", 0, 0, -10 * one, (lh - 2) * one + one / 2, false, false, walk::one_row,
       where::partly},
  };
  std::mt19937 rng(3301);
  c_dib24 level;
  ASSERT_TRUE(level.create(lw, lh));
  for (int y = 0; y < lh; ++y)
    for (int x = 0; x < lw * 3; ++x) level.get_ptr(0, y)[x] = uint8_t(rng());
  int32_t table[256];
  make_magnify_table(0.75, table);
  std::vector<uint8_t> mask(size_t(lw) * lh);
  for (uint8_t& m : mask) m = rng() % 3 ? uint8_t(rng()) : 0;

  for (const place& pc : cases)
    for (const int n : {2, 4, 8})
      for (const bool tinted : {false, true}) {
        SCOPED_TRACE(::testing::Message() << pc.name << ", " << n << " × " << n << (tinted ? ", tinted" : ""));
        c_dib24 plain, fast;
        ASSERT_TRUE(plain.create(bw, bh));
        ASSERT_TRUE(fast.create(bw, bh));
        for (int y = 0; y < bh; ++y)
          for (int x = 0; x < bw * 3; ++x) plain.get_ptr(0, y)[x] = fast.get_ptr(0, y)[x] = uint8_t(rng());
        blit_target a, b;
        a.buffer = &plain, b.buffer = &fast;
        if (pc.clipped) a.x0 = b.x0 = -5, a.y0 = b.y0 = -3;
        a.width = b.width = bw + (pc.clipped ? 12 : 0), a.height = b.height = bh + (pc.clipped ? 7 : 0);
        a.outside[0] = b.outside[0] = 9, a.outside[1] = b.outside[1] = 140, a.outside[2] = b.outside[2] = 251;
        blit_tint tint;
        if (tinted) tint.mask = mask.data(), tint.mask_width = lw, tint.mask_height = lh, tint.mask_stride = lw;

        // 30°, one and a half source pixels an output pixel.
        blit_walk w = blit_steps(0.5236, 1.5 / n, 1.0, pc.mirrored, false);
        if (pc.kind == walk::wrapping) w.dxx = int32_t(0x3FFF0000), w.dxy = 0;
        if (pc.kind == walk::one_column) w.dxx = w.dyx = 0;
        if (pc.kind == walk::one_row) w.dxy = w.dyy = 0;
        // The drawn sub-samples: the clip skips whole pixels of the walk.
        const int skip_x = -a.x0, skip_y = -a.y0;
        const int64_t last_k = int64_t(n) * bw - 1, last_m = int64_t(n) * bh - 1;
        int64_t lo_x = 0, hi_x = 0, lo_y = 0, hi_y = 0;
        for (const int64_t k : {int64_t(0), last_k})
          for (const int64_t m : {int64_t(0), last_m}) {
            const int64_t x = k * w.dxx + m * w.dyx, y = k * w.dxy + m * w.dyy;
            lo_x = std::min(lo_x, x), hi_x = std::max(hi_x, x), lo_y = std::min(lo_y, y), hi_y = std::max(hi_y, y);
          }
        const int64_t first_x = pc.kind == walk::wrapping ? pc.ax : pc.ax - (pc.anchor_x ? hi_x : lo_x);
        const int64_t first_y = pc.ay - (pc.anchor_y ? hi_y : lo_y);
        const int64_t skipped_x = int64_t(n) * (int64_t(skip_x) * w.dxx + int64_t(skip_y) * w.dyx);
        const int64_t skipped_y = int64_t(n) * (int64_t(skip_x) * w.dxy + int64_t(skip_y) * w.dyy);
        w.sx = int32_t(uint32_t(uint64_t(first_x - skipped_x)));
        w.sy = int32_t(uint32_t(uint64_t(first_y - skipped_y)));

        int vector_ok = 0, inside = 0, total = 0;
        for (int64_t m = 0; m <= last_m; ++m)
          for (int64_t k = 0; k <= last_k; ++k, ++total) {
            const int32_t x = int32_t(uint32_t(uint64_t(first_x + k * w.dxx + m * w.dyx)));
            const int32_t y = int32_t(uint32_t(uint64_t(first_y + k * w.dxy + m * w.dyy)));
            const bool in_y = y >= 0 && (y >> 16) < lh - 1;
            inside += in_y && x >= 0 && (x >> 16) < lw - 1;
            vector_ok += in_y && x >= 0 && (x >> 16) < lw - 2;
          }
        switch (pc.expect) {
          case where::vector_only: ASSERT_EQ(vector_ok, total); break;
          case where::none_inside: ASSERT_EQ(inside, 0); break;
          case where::partly:
            ASSERT_GT(inside, 0);
            ASSERT_LT(vector_ok, total);
            break;
        }

        blt_rot_supersampled_plain(a, level, w, n, table, tint);
        blt_rot_supersampled(b, level, w, n, table, tint);
        int differing = 0;
        for (int y = 0; y < bh; ++y)
          differing += std::memcmp(plain.get_ptr(0, y), fast.get_ptr(0, y), size_t(bw) * 3) != 0;
        EXPECT_EQ(differing, 0);
      }
}

// Each vector form of the supersampled inner pixels (every one this
// processor runs, whichever the kernel picks) sums exactly what the scalar
// form sums: seeded levels up to a few hundred pixels wide (so gathers reach
// far rows), 2, 4 and 8 sub-samples a side, walks at any angle and scale, each row as many pixels as stay inside
// the level and two pixels from its right edge. The pixels a form leaves to
// the scalar one are compared too, and the checksums of all outputs must agree.
TEST(BlitKernelForms, VectorSupersamplingSumsAsTheScalarForm) {
  std::mt19937 rng(7719), ask_rng(31);
  auto pick = [&](int lo, int hi) { return lo + int(rng() % uint32_t(hi - lo + 1)); };
  struct form {
    const char* name;
    bool runs;
    int (*wide)(const blit_forms::inside_pixels&, uint8_t*, int, const int32_t*, const int32_t*);
  };
  const form forms[] = {
#ifdef KV_HAVE_AVX2
      {"avx2", kv_cpu_has_avx2(), blit_forms::wide_avx2},
      {"avx512", blit_forms::avx512_form_runs(), blit_forms::wide_avx512},
#endif
      {"none", false, nullptr},
  };
  auto fold = [](uint64_t& h, const std::vector<uint8_t>& v) {
    for (uint8_t b : v) h = (h ^ b) * 1099511628211ull;
  };
  for (const form& f : forms) {
    if (!f.runs) continue;
    SCOPED_TRACE(f.name);
    uint64_t sum_scalar = 1469598103934665603ull, sum_wide = sum_scalar;
    int widened = 0;
    for (int round = 0; round < 1500; ++round) {
      c_dib24 level;
      const int lw = pick(4, 400), lh = pick(2, 60);
      ASSERT_TRUE(level.create(lw, lh));
      for (int y = 0; y < lh; ++y)
        for (int x = 0; x < lw * 3; ++x) level.get_ptr(0, y)[x] = uint8_t(rng());
      int32_t table[256];
      make_magnify_table(std::ldexp(1.0, pick(-4, 4)), table);
      const int s = pick(1, 3), n = 1 << s;
      const blit_walk w = blit_steps(std::uniform_real_distribution<double>(0, 7)(rng),
                                     std::ldexp(1.0, pick(-4, 1)) * (1 + (rng() % 100) / 100.0), 1.0, rng() & 1,
                                     rng() & 1);
      int32_t xs[8], ys[8];
      const int32_t x0 = pick(0, (lw - 2) << 16), y0 = pick(0, (lh - 1) << 16);
      for (int r = 0; r < n; ++r) xs[r] = x0 + r * w.dyx, ys[r] = y0 + r * w.dyy;
      // Pixels from the first while every sub-sample is inside [0, lw − 2) × [0, lh − 1).
      auto ok = [&](int64_t x, int64_t y) { return x >= 0 && y >= 0 && (x >> 16) < lw - 2 && (y >> 16) < lh - 1; };
      int count = 0;
      for (bool inside = true; inside && count < 200; count += inside)
        for (int r = 0; r < n && inside; ++r)
          for (int q = 0; q < n && inside; ++q) {
            const int64_t k = int64_t(n) * count + q;
            inside = ok(xs[r] + k * w.dxx, ys[r] + k * w.dxy);
          }
      if (count == 0) continue;
      const blit_forms::rows_of src(level);
      blit_forms::inside_pixels inner{src, table, n, s, w.dxx, w.dxy};
      // Half the rounds ask for lines ahead, anywhere in 32 bits: the sums
      // must not change.
      inner.width = lw, inner.height = lh;
      inner.near.on = round & 1, inner.far.on = (round & 3) == 1;
      inner.near.dx = int32_t(ask_rng()), inner.near.dy = int32_t(ask_rng());
      inner.far.dx = int32_t(ask_rng()), inner.far.dy = int32_t(ask_rng());
      std::vector<uint8_t> scalar(size_t(count) * 3 + 3, 0xA5), wide = scalar;
      inner.scalar(scalar.data(), count, xs, ys);
      const int done = f.wide(inner, wide.data(), count, xs, ys);
      ASSERT_GE(done, 0);
      ASSERT_LE(done, count);
      widened += done;
      int32_t rest_x[8], rest_y[8];
      for (int r = 0; r < n; ++r)
        rest_x[r] = int32_t(xs[r] + int64_t(n) * done * w.dxx), rest_y[r] = int32_t(ys[r] + int64_t(n) * done * w.dxy);
      inner.scalar(wide.data() + 3 * done, count - done, rest_x, rest_y);
      fold(sum_scalar, scalar);
      fold(sum_wide, wide);
      ASSERT_EQ(wide, scalar) << "round " << round << ", " << count << " pixels, " << n << " × " << n;
    }
    EXPECT_GT(widened, 10000);  // the vector form did most of the work
    EXPECT_EQ(sum_wide, sum_scalar);
  }
}

// The composition copy written around the cache against copy_rect: random
// buffers of any width (rows on and off 16-byte boundaries), rectangles
// inside, across the edges and outside, over targets holding other bytes.
TEST(BlitKernelForms, StreamingCopyWritesWhatCopyRectWrites) {
  std::mt19937 rng(2718);
  uint64_t sum = 1469598103934665603ull;
  for (int round = 0; round < 300; ++round) {
    const int w = 1 + int(rng() % 150), h = 1 + int(rng() % 40);
    const int fw = std::max(1, w + int(rng() % 11) - 5), fh = std::max(1, h + int(rng() % 5) - 2);
    c_dib24 from, plain, fast;
    ASSERT_TRUE(from.create(fw, fh) && plain.create(w, h) && fast.create(w, h));
    for (int y = 0; y < fh; ++y)
      for (int x = 0; x < fw; ++x)
        for (int c = 0; c < 3; ++c) from.get_ptr(x, y)[c] = uint8_t(rng());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) plain.get_ptr(x, y)[c] = fast.get_ptr(x, y)[c] = uint8_t(rng());
    const int rx = int(rng() % (w + 20)) - 10, ry = int(rng() % (h + 10)) - 5;
    const int rw = int(rng() % (w + 20)) - 2, rh = int(rng() % (h + 10)) - 2;
    plain.copy_rect(from, rx, ry, rw, rh);
    copy_rect_streaming(fast, from, rx, ry, rw, rh);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) {
          ASSERT_EQ(fast.get_ptr(x, y)[c], plain.get_ptr(x, y)[c]) << "round " << round << " at " << x << "," << y;
          sum = (sum ^ fast.get_ptr(x, y)[c]) * 1099511628211ull;
        }
  }
  EXPECT_EQ(sum, 1313275973704254669u);
}

}  // namespace
}  // namespace paint
