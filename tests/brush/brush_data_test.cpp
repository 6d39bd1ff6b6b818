// Dab coverage from a tip (opacity, antialias, texture, selection, alpha floor)
// and the colour buffer of the mixing modes.
#include <gtest/gtest.h>

#include <memory>

#include "base/services.h"
#include "brush/record/brush.h"
#include "brush/types/brush_data.h"
#include "brush/types/brush_host.h"
#include "brush/tips/brush_tip.h"
#include "brush/kernels/kernel_row.h"
#include "brush/tips/texture_bitmap.h"
#include "picture/pic.h"
#include "raster/bitmap/bitmap.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/surface/paper.h"
#include "raster/tiles/services.h"

using namespace paint;

namespace {

class BrushData : public ::testing::Test {
protected:
  void SetUp() override {
    add_raster_services(services);
    pic = std::make_unique<Pic>(get_tile_mgr(), 100, 80);
    b.params[6].value_u32 = 0;
    b.params[21].value_i32 = 0;
    b.antialias = true;
  }

  // A texture whose texel at (x, y) is x % 256, sides w × h.
  void give_texture(int w, int h, bool pow2) {
    tex = std::make_unique<c_texture_bitmap>("t", "t.png", "/");
    tex->plain = std::make_unique<c_bitmap<unsigned char>>(w, h);
    tex->inverted = std::make_unique<c_bitmap<unsigned char>>(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) tex->plain->at(x, y) = tex->inverted->at(x, y) = uint8_t(x % 256);
    tex->width_mask = pow2_mask(w);
    tex->height_mask = pow2_mask(h);
    tex->pow2 = pow2;
    b.texture = tex.get();
  }

  c_services services;
  std::unique_ptr<Pic> pic;
  std::unique_ptr<c_texture_bitmap> tex;
  c_brush b;
};

TEST_F(BrushData, OpacityTimesTipAndTheAntialiasThreshold) {
  BrushBitmap tip(2);
  tip.at(0, 0) = 255, tip.at(1, 0) = 64, tip.at(0, 1) = 65, tip.at(1, 1) = 0;
  c_brush_data data(30);
  data.render_dab(&tip, pic.get(), 10, 10, 256, &b, false);
  EXPECT_EQ(data.coverage->size, 2);
  EXPECT_EQ(data.coverage->at(0, 0), 65280);
  EXPECT_EQ(data.coverage->at(1, 0), 16384);
  EXPECT_EQ(data.floor_mode, -1);

  b.antialias = false;
  data.render_dab(&tip, pic.get(), 10, 10, 256, &b, false);
  EXPECT_EQ(data.coverage->at(0, 0), 65280);
  EXPECT_EQ(data.coverage->at(1, 0), 0);  // 16384 is not above 256 × 64
  EXPECT_EQ(data.coverage->at(0, 1), 65280);
  EXPECT_EQ(data.coverage->at(1, 1), 0);
}

TEST_F(BrushData, TextureModulatesCoverage) {
  give_texture(300, 200, false);
  BrushBitmap tip(4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) tip.at(x, y) = 255;
  c_brush_data data(30);

  b.params[6].value_u32 = 0;  // strength 0: untextured
  data.render_dab(&tip, pic.get(), -5, 3, 256, &b, false);
  EXPECT_EQ(data.coverage->at(0, 0), 65280);

  b.params[6].value_u32 = 128;  // column −5 reads texture column 295 (texel 39)
  data.render_dab(&tip, pic.get(), -5, 3, 256, &b, false);
  uint32_t tc = 255 * 256;
  EXPECT_EQ(data.coverage->at(0, 0), uint16_t(tc - (((255 - 39) * tc * 128) >> 16)));
  EXPECT_EQ(data.coverage->at(1, 0), uint16_t(tc - (((255 - 40) * tc * 128) >> 16)));
  EXPECT_EQ(data.coverage->at(4, 0), 0);  // outside the tip: untouched

  give_texture(256, 256, true);  // full strength on power-of-two sides: a product
  b.params[6].value_u32 = 256;
  data.render_dab(&tip, pic.get(), -5, 3, 256, &b, false);
  EXPECT_EQ(data.coverage->at(0, 0), uint16_t((tc * 251) >> 8));

  b.params[21].value_i32 = 2;  // the texture tints the colour instead
  data.render_dab(&tip, pic.get(), -5, 3, 256, &b, false);
  EXPECT_EQ(data.coverage->at(0, 0), 65280);
}

TEST_F(BrushData, LayerOpacityEffectWritesTheAlphaFloor) {
  give_texture(256, 256, true);
  b.params[6].value_u32 = 100;
  b.params[21].value_i32 = 1;
  BrushBitmap tip(2);
  tip.at(0, 0) = 255;
  c_brush_data data(30);
  pic->operation_id = 2;
  data.render_dab(&tip, pic.get(), 7, 0, 256, &b, false);
  EXPECT_EQ(data.floor_mode, 1);
  EXPECT_EQ(data.floor->at(0, 0), uint16_t(65535 - (255 - 7) * 100));
  EXPECT_EQ(data.floor->at(1, 0), uint16_t(65535 - (255 - 8) * 100));
  pic->operation_id = 5;  // not a paint stroke: no floor
  data.render_dab(&tip, pic.get(), 7, 0, 256, &b, false);
  EXPECT_EQ(data.floor_mode, -1);

  // The floor keeps alpha from dropping below it.
  uint16_t cov[3] = {30000, 30000, 0}, fl[3] = {20000, 50000, 0};
  be_pixel px[3] = {};
  px[0].a = px[1].a = px[2].a = 40000;
  kernel_row row;
  row.coverage = cov, row.floor = fl, row.pixels = px, row.count = 3;
  apply_alpha_floor(row);
  EXPECT_EQ(px[0].a, 20000);  // max(20000, 10000)
  EXPECT_EQ(px[1].a, 40000);  // floor above alpha
  EXPECT_EQ(px[2].a, 40000);  // no coverage
}

TEST_F(BrushData, SelectionScalesCoverageAndIsReadOnlyOverTheCanvas) {
  c_bitmap_shift<unsigned char>* mask = pic->get_selection_mask();
  ASSERT_NE(mask, nullptr);
  mask->row(2)[0] = 255;
  mask->row(2)[1] = 128;
  BrushBitmap tip(40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) tip.at(x, y) = 255;
  c_brush_data data(60);
  data.render_dab(&tip, pic.get(), -30, -10, 256, &b, true);  // 30 columns left of the canvas
  EXPECT_EQ(data.coverage->at(30, 12), (255 * 255 * 256) >> 8);
  EXPECT_EQ(data.coverage->at(31, 12), (255 * 128 * 256) >> 8);
  EXPECT_EQ(data.coverage->at(0, 12), 0);
  EXPECT_EQ(data.coverage->at(32, 12), 0);
}

// ---- the colour buffer -----------------------------------------------------

struct paper_host : c_brush_host {
  explicit paper_host(int w, int h) : width(w), height(h), surface(nullptr, w, h) {}
  int width, height;
  c_paper surface;
  int updates = 0;
  c_brush* current_brush() override { return nullptr; }
  brush_kernel select_first_kernel() override { return nullptr; }
  bool first_dab() override { return false; }
  void clear_first_dab() override {}
  bool stroke_finishing() override { return false; }
  const uint16_t* pressure_table(int) override { return nullptr; }
  void set_dab_colour(kernel_row&, uint16_t, uint16_t, uint16_t) override {}
  uint16_t* engine_color() override { return nullptr; }
  void add_curve_point(double, double, double, double) override {}
  void invalidate_picture() override {}
  c_paper* paper() override { return &surface; }
  int picture_width() override { return width; }
  int picture_height() override { return height; }
  void region_update(int, int, int, int) override { ++updates; }
  int division_mode() override { return 0; }
  bool stamp_mode() override { return false; }
  int symmetry_count() override { return 1; }
  bool mirror_drawing() override { return false; }
  int brush_shape_mode() override { return 1; }
};

TEST_F(BrushData, ColourBufferWindowAndPreparation) {
  c_brush_color_data cd(30);
  EXPECT_EQ(cd.stride, 120);
  cd.set_window(10);
  EXPECT_EQ(cd.element(0, 0), cd.plane1.data() + 10 * 120 + 4 * 10);
  EXPECT_EQ(cd.second_element(0, 0), cd.plane2.data() + 10 * 120 + 4 * 10);
  cd.set_window(1000);  // kept within the planes
  EXPECT_EQ(cd.window_size, 30);
  EXPECT_EQ(cd.element(0, 0), cd.plane1.data());

  b.size = 10;
  cd.prepare(&b, 0x1100, 0x2200, 0x3300);
  EXPECT_TRUE(cd.filled);
  EXPECT_EQ(cd.plane1[0], 0x3300);  // the whole plane once: B, G, R
  EXPECT_EQ(cd.plane1[3], 0);
  uint16_t* e = cd.element(4, 4);
  EXPECT_EQ(e[0], 0x3300);
  EXPECT_EQ(e[2], 0x1100);
  e[0] = 7;  // carried paint
  cd.prepare(&b, 0x1100, 0x2200, 0x3300);
  EXPECT_EQ(e[0], 7);  // same colour and size: kept
  cd.prepare(&b, 0x1100, 0x2200, 0x3400);
  EXPECT_EQ(e[0], 0x3400);
}

TEST_F(BrushData, PickUpAtTheCornerReadsOnlyCanvasPixels) {
  paper_host host(50, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x) host.surface.paper->at(x, y) = be_pixel{65280, 1000, 2000, 3000, 0, 0, 0, 0};
  b.size = 20;
  b.params[13].value_u32 = 256;  // take the canvas fully
  b.params[14].value_u32 = 0;    // no refill
  c_brush_color_data cd(30);
  for (auto& v : cd.plane1) v = 11;
  cd.pick_up(host, 0, 0, &b, 0, 0, 0);
  EXPECT_EQ(host.updates, 1);
  // The dab spans −10 … 9: window elements 10 … 19 lie over the canvas.
  uint16_t* in = cd.element(10, 10);
  EXPECT_EQ(in[0], 1000);
  EXPECT_EQ(in[2], 3000);
  EXPECT_EQ(in[3], 65280);
  EXPECT_EQ(cd.element(9, 10)[0], 11);
  EXPECT_EQ(cd.element(10, 9)[0], 11);

  b.params[13].value_u32 = 0;  // refill halfway toward red
  b.params[14].value_u32 = 128;
  cd.pick_up(host, 0, 0, &b, 65280, 0, 0);
  EXPECT_EQ(in[2], (65280 * 128 + 3000 * 128) / 256);
  EXPECT_EQ(in[0], (1000 * 128) / 256);
  EXPECT_EQ(in[3], (65280 * 128 + 65280 * 128) / 256);
}

// A 40-pixel dab over the middle of the canvas: each canvas pixel goes into
// its own brush pixel; brush pixels outside the dab window keep their paint.
TEST_F(BrushData, PickUpTakesEachCanvasPixelIntoItsOwnBrushPixel) {
  paper_host host(100, 80);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 100; ++x) {
      const uint16_t g = uint16_t((x * 3 + y * 5) << 8);
      host.surface.paper->at(x, y) = be_pixel{uint16_t(65280 - x), g, g, g, 0, 0, 0, 0};
    }
  b.size = 40;
  b.params[13].value_u32 = 256;  // take the canvas fully
  b.params[14].value_u32 = 0;    // no refill
  c_brush_color_data cd(50);
  for (auto& v : cd.plane1) v = 11;
  cd.pick_up(host, 50, 40, &b, 0, 0, 0);
  // The window is 40 across, centred in the 50-pixel bitmap: window (0, 0)
  // lies over canvas (30, 20).
  int wrong = 0, touched = 0;
  for (int j = -5; j < 45; ++j)
    for (int i = -5; i < 45; ++i) {
      const uint16_t* e = cd.element(i, j);
      const bool inside = i >= 0 && j >= 0 && i < 40 && j < 40;
      if (inside)
        wrong += e[0] != uint16_t(((30 + i) * 3 + (20 + j) * 5) << 8) || e[3] != 65280 - (30 + i);
      else
        touched += e[0] != 11 || e[3] != 11;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(touched, 0);
}

TEST_F(BrushData, MixAndSupplyRows) {
  c_brush_color_data cd(8);
  cd.stroke_serial = 5;
  b.params[13].value_u32 = 128;  // mix S
  b.params[14].value_u32 = 64;   // supplement S
  b.params[4].value_u32 = 256;   // mix
  b.params[5].value_u32 = 32;    // supplement
  be_pixel px[2] = {be_pixel{65535, 10000, 20000, 30000, 0, 0, 0, 0}, be_pixel{65535, 500, 600, 700, 0, 0, 0, 0}};
  uint16_t a[8] = {40000, 40000, 40000, 9, 1, 2, 3, 4};
  uint16_t s[8] = {0, 0, 0, 0, 0, 0, 0, 5};  // the second element was seen this stroke
  kernel_row row;
  row.pixels = px, row.count = 2, row.color_source = a, row.color_source2 = s, row.color_stride = 4;
  row.color[0] = 0, row.color[1] = 0, row.color[2] = 65280;  // R, G, B: blue
  cd.mix_row(row, &b);
  int64_t m = (40000 * (256 - 64) + 65280 * 64) / 256;  // blue channel, first pixel
  int64_t u = (128 * 65535) >> 16;
  EXPECT_EQ(a[0], uint16_t((m * (256 - u) + 10000 * u) / 256));
  EXPECT_EQ(a[4], 1);  // seen already: the paint stays
  EXPECT_EQ(s[0], 10000);
  EXPECT_EQ(s[3], 65535);
  EXPECT_EQ(s[4], 500);

  uint16_t a0 = a[0];
  cd.supply_row(row, &b);
  int64_t uu = (65535 * 256) >> 16, v = 256 - uu;
  EXPECT_EQ(a[0], uint16_t((((a0 * (256 - 32) + 65280 * 32) / 256) * v + 10000 * uu) / 256));
  EXPECT_EQ(s[3], 5);
  EXPECT_EQ(s[7], 5);
}

}  // namespace
