// Regions of wand and bucket clicks over wall masks: gap closing, the edge
// margin of antialias and expand, the rectangle steps, texture modulation and
// the settings the options come from.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/services.h"
#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "base/settings/tool_params.h"
#include "brush/fill/fill_options.h"
#include "brush/fill/fill_region.h"
#include "platform/core/debug.h"
#include "platform/core/test_hooks.h"

using namespace paint;

namespace {

using bitmap = c_bitmap<unsigned char>;

std::unique_ptr<bitmap> blank(int w, int h) {
  auto b = std::make_unique<bitmap>(w, h);
  b->fill_rect(0, 0, w, h, 0);
  return b;
}

// A 60 × 60 mask holding the outline of the square [10, 40) × [10, 40),
// `thick` pixels thick, with a gap of `gap` pixels in its top side at columns
// 20 …. (Closing with a disc cannot plug a gap in a one-pixel line: a disc
// touching the gap pixel from straight above misses both line ends.)
std::unique_ptr<bitmap> ring_with_gap(int gap, int thick = 1) {
  auto w = blank(60, 60);
  for (int t = 0; t < thick; ++t)
    for (int i = 10; i < 40; ++i)
      w->at(i, 10 + t) = w->at(i, 39 - t) = w->at(10 + t, i) = w->at(39 - t, i) = 255;
  for (int t = 0; t < thick; ++t)
    for (int i = 0; i < gap; ++i) w->at(20 + i, 10 + t) = 0;
  return w;
}

c_seed_fill_options plain() {
  c_seed_fill_options o;
  o.antialias = false;
  return o;
}

TEST(FillRegion, GapClosingKeepsTheFillInsideAThreePixelGap) {
  auto walls = ring_with_gap(3, 3);
  auto first = blank(60, 60), second = blank(60, 60);
  c_fill_wait wait;

  c_seed_fill_options o = plain();
  bitmap* r = seed_fill_region_walls(wait, *walls, 25, 25, *first, *second, o);
  EXPECT_EQ(r->at(2, 2), 255) << "without gap closing the fill leaks out";

  auto f2 = blank(60, 60), s2 = blank(60, 60);
  o = plain();
  o.close_gaps = true;
  o.gap = 3;
  r = seed_fill_region_walls(wait, *walls, 25, 25, *f2, *s2, o);
  EXPECT_EQ(r->at(2, 2), 0);
  EXPECT_EQ(r->at(21, 5), 0);
  EXPECT_EQ(r->at(25, 25), 255);
  EXPECT_EQ(r->at(13, 13), 255);
  EXPECT_EQ(r->at(36, 36), 255);
  EXPECT_EQ(r->at(21, 12), 255) << "the plugged gap belongs to the region";
  EXPECT_EQ(r->at(12, 25), 0) << "walls stay out";
  EXPECT_EQ((std::vector<int>{o.result_left, o.result_right, o.result_bottom}),
            (std::vector<int>{13, 37, 37}));
  EXPECT_GE(o.result_top, 10);
  EXPECT_LE(o.result_top, 12);

  // A seed outside the ring fills the outside and not the inside.
  auto f3 = blank(60, 60), s3 = blank(60, 60);
  o = plain();
  o.close_gaps = true;
  o.gap = 3;
  r = seed_fill_region_walls(wait, *walls, 2, 2, *f3, *s3, o);
  EXPECT_EQ(r->at(2, 2), 255);
  EXPECT_EQ(r->at(25, 25), 0);
}

// Gap closing writes how long its dilation, its erosion and its fills took,
// in milliseconds, as three debug lines; filling without it writes none.
TEST(FillRegion, GapClosingWritesItsThreeDurations) {
  scoped_test_hooks hooks;
  uint32_t now = 1000;
  test_hooks().clock = [&now] { return now += 3; };
  auto walls = ring_with_gap(3, 3);
  auto first = blank(60, 60), second = blank(60, 60);
  c_fill_wait wait;
  c_seed_fill_options o = plain();
  debug_capture log;
  seed_fill_region_walls(wait, *walls, 25, 25, *first, *second, o);
  EXPECT_TRUE(log.lines().empty());
  o.close_gaps = true;
  o.gap = 3;
  seed_fill_region_walls(wait, *walls, 25, 25, *first, *second, o);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"3", "3", "3"}));
}

TEST(FillRegion, ExpandAndAntialiasWidenTheResultBox) {
  auto walls = ring_with_gap(0);
  struct trial {
    bool antialias;
    int expand;
    int box[4];       // result left, right, top, bottom
    int reach_out;    // columns left of the region (x = 11) that are covered
  } trials[] = {
      {false, 0, {11, 39, 11, 39}, 0},
      {false, 3, {8, 42, 8, 42}, 3},
      {true, 3, {7, 43, 7, 43}, 4},
      {true, 0, {10, 40, 10, 40}, 1},
  };
  for (const auto& t : trials) {
    SCOPED_TRACE(testing::Message() << "aa " << t.antialias << " expand " << t.expand);
    auto first = blank(60, 60), second = blank(60, 60);
    c_fill_wait wait;
    c_seed_fill_options o = plain();
    o.antialias = t.antialias;
    o.expand = t.expand;
    bitmap* r = seed_fill_region_walls(wait, *walls, 25, 25, *first, *second, o);
    EXPECT_EQ((std::vector<int>{o.result_left, o.result_right, o.result_top, o.result_bottom}),
              (std::vector<int>{t.box[0], t.box[1], t.box[2], t.box[3]}));
    EXPECT_EQ(r->at(11, 25), 255);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(r->at(11 - k, 25) != 0, k <= t.reach_out) << k;
  }
  // Clamped to the picture: a region touching the edge.
  auto walls2 = blank(20, 20);
  auto first = blank(20, 20), second = blank(20, 20);
  c_fill_wait wait;
  c_seed_fill_options o = plain();
  o.antialias = true;
  o.expand = 3;
  seed_fill_region_walls(wait, *walls2, 5, 5, *first, *second, o);
  EXPECT_EQ((std::vector<int>{o.result_left, o.result_right, o.result_top, o.result_bottom}),
            (std::vector<int>{0, 20, 0, 20}));
}

TEST(FillRegion, RectangleStepsAndTexture) {
  auto a = blank(4, 1), b = blank(4, 1);
  const unsigned char av[4] = {0, 9, 0, 7}, bv[4] = {5, 0, 6, 8};
  for (int i = 0; i < 4; ++i) a->at(i, 0) = av[i], b->at(i, 0) = bv[i];
  auto row = [](const bitmap& m) {
    return std::vector<int>{m.at(0, 0), m.at(1, 0), m.at(2, 0), m.at(3, 0)};
  };
  const fill_rect_box inner{1, 0, 3, 1}, beyond{-5, -5, 50, 50};
  mask_by_rect(*a, *b, beyond);
  EXPECT_EQ(row(*a), (std::vector<int>{0, 0, 0, 7}));
  invert_rect(*a, inner);
  EXPECT_EQ(row(*a), (std::vector<int>{0, 255, 255, 7}));
  copy_nonzero_rect(*a, *b, beyond);
  EXPECT_EQ(row(*a), (std::vector<int>{5, 255, 6, 8}));
  copy_rect(*a, *b, inner);
  EXPECT_EQ(row(*a), (std::vector<int>{5, 0, 6, 8}));

  // (r × t × 257 + 1024) >> 16 with the texture repeated.
  auto region = blank(5, 3), tex = blank(2, 2);
  region->fill_rect(0, 0, 5, 3, 255);
  region->at(4, 2) = 100;
  tex->at(0, 0) = 255, tex->at(1, 0) = 128, tex->at(0, 1) = 0, tex->at(1, 1) = 64;
  multiply_by_texture(region.get(), tex.get());
  EXPECT_EQ(region->at(0, 0), 255);
  EXPECT_EQ(region->at(1, 0), 128);
  EXPECT_EQ(region->at(2, 0), 255);
  EXPECT_EQ(region->at(3, 1), 64);
  EXPECT_EQ(region->at(2, 1), 0);
  EXPECT_EQ(region->at(4, 2), (100 * 255 * 257 + 1024) >> 16);
  multiply_by_texture(region.get(), nullptr);  // nothing happens
  EXPECT_EQ(region->at(0, 0), 255);
}

TEST(FillOptions, ReadFromTheToolParameters) {
  c_services services;
  services.add(std::make_unique<c_main_config>());
  c_param_registry* params = services.add(std::make_unique<c_param_registry>());
  params->register_table({});
  c_seed_fill_options w = read_wand_options();
  EXPECT_TRUE(w.use_all_layers);
  EXPECT_TRUE(w.antialias);
  EXPECT_EQ(w.tolerance, 32);
  EXPECT_EQ(w.size, 30);
  EXPECT_TRUE(w.contiguous);
  EXPECT_EQ(w.gap, 10);
  EXPECT_FALSE(wand_is_simple(w));
  EXPECT_EQ(read_bucket_opacity(), 256);
  EXPECT_EQ(read_bucket_texture(), "なし");

  params->set_param_bool(10102, false);
  EXPECT_TRUE(wand_is_simple(read_wand_options()));
  params->set_param_double(10204, 300);  // held to the range the fills work with
  params->set_param_double(10207, 7);
  params->set_param_bool(10109, true);    // the bucket uses the wand's gap settings
  params->set_param_double(10110, 3);
  params->set_param_double(10211, 1);
  c_seed_fill_options b = read_bucket_options();
  EXPECT_EQ(b.tolerance, 255);
  EXPECT_EQ(b.size, 7);
  EXPECT_TRUE(b.close_gaps);
  EXPECT_EQ(b.gap, 3);
  EXPECT_EQ(b.target, 1);
  EXPECT_FALSE(wand_is_simple(read_wand_options()));  // close gaps is on
}

}  // namespace
