// The end of a stroke: the work surface merged into the current layer or its
// mask, with and without stroke opacity and preserved transparency, and the
// stroke-opacity rules on single pixels.
#include <memory>

#include "picture/layer_tiles_info.h"
#include "picture/compose/pic_compose.h"
#include "picture/compose/stroke_opacity.h"
#include "picture/undo/undo_paint_data.h"
#include "picture_fixture.h"
#include "raster/surface/paper.h"

namespace paint {
namespace {

struct pixel_case {
  const char* name;
  int kernel;
  int opacity;
  uint8_t n[4], s[4];  // B, G, R, A after the stroke and before it
  uint8_t want[4];
};

TEST(StrokeOpacityRules, WorkedPixels) {
  const pixel_case cases[] = {
      // Blue at full strength over opaque red at 128.
      {"normal", stroke_kernel_normal, 128, {255, 0, 0, 255}, {0, 0, 255, 255}, {127, 0, 128, 255}},
      // The old pixel alone shows where the stroke left nothing.
      {"normal, nothing painted", stroke_kernel_normal, 128, {9, 9, 9, 0}, {10, 20, 30, 200},
       {10, 20, 30, 200}},
      // d = 0: both transparent, the pixel stays.
      {"normal, both empty", stroke_kernel_normal, 200, {7, 8, 9, 0}, {1, 2, 3, 0}, {7, 8, 9, 0}},
      // At full opacity the two stroke kernels are multiply and screen.
      {"multiply", stroke_kernel_multiply, 256, {100, 150, 200, 255}, {50, 60, 70, 255},
       {19, 35, 54, 255}},
      {"screen", stroke_kernel_screen, 256, {100, 150, 200, 255}, {50, 60, 70, 255},
       {131, 175, 216, 255}},
      // Opacity 0: h = 0, the old pixel comes back.
      {"multiply at 0", stroke_kernel_multiply, 0, {100, 150, 200, 255}, {50, 60, 70, 255},
       {50, 60, 70, 255}},
  };
  for (const pixel_case& c : cases) {
    uint8_t n[4] = {c.n[0], c.n[1], c.n[2], c.n[3]};
    if (c.kernel == stroke_kernel_multiply)
      stroke_opacity_multiply(n, c.s, 1, c.opacity);
    else if (c.kernel == stroke_kernel_screen)
      stroke_opacity_screen(n, c.s, 1, c.opacity);
    else
      stroke_opacity_normal(n, c.s, 1, c.opacity);
    for (int i = 0; i < 4; i++) EXPECT_EQ(int(n[i]), int(c.want[i])) << c.name << " byte " << i;
  }
}

class StrokeMergeTest : public PictureTest {
protected:
  // A 64 × 64 picture whose current layer holds `before` in tile (0, 0) (none
  // when a is 0 everywhere), a paint operation's record holding the same
  // pixels, and the work surface loaded from it with tile (0, 0) touched.
  void start(bool layer_has_pixels) {
    pic = new_pic(64, 64);
    layer = add_layer(*pic, "l");
    if (layer_has_pixels) {
      for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) put_pixel(layer, x, y, 255, 0, 0, x < 32 ? 255 : 0);
    }
    pic->rebuild_layer_tree();
    pic->set_current_layer(layer);
    pic->paper->ensure_bitmap();
    pic->paper->load_tile(layer->get_tile(0, 0), 0, 0);
    record = std::make_unique<UndoPaintData>(pic->tile_mgr, 1, 1, layer);
    t_tile<64, 4>* saved = record->tiles->tile_at(0, 0);
    if (layer_has_pixels) {
      pic->tile_mgr->alloc_tile(saved);
      copy_tile(saved, layer->get_tile(0, 0));
    }
    record->props->set(0, 0, 1);
    pic->pending_paint = record.get();
    pic->paper->tiles_info->at(0, 0).state = 1;
  }

  // Paints an opaque blue pixel into the work surface.
  void stroke_at(int x, int y) {
    be_pixel& p = pic->paper->paper->row(y)[x];
    p.b = 255 << 8;
    p.g = p.r = 0;
    p.a = 255 << 8;
  }

  void expect_pixel(int x, int y, int b, int g, int r, int a) {
    t_tile_r<64, 4> v(layer->get_tile(0, 0));
    ASSERT_NE(v.data, nullptr);
    const uint8_t* p = v.data + (y * 64 + x) * 4;
    EXPECT_EQ(int(p[0]), b) << x << "," << y;
    EXPECT_EQ(int(p[1]), g) << x << "," << y;
    EXPECT_EQ(int(p[2]), r) << x << "," << y;
    EXPECT_EQ(int(p[3]), a) << x << "," << y;
  }

  void TearDown() override {
    if (pic) pic->pending_paint = nullptr;
  }

  std::unique_ptr<Pic> pic;
  Layer* layer = nullptr;
  std::unique_ptr<UndoPaintData> record;
};

TEST_F(StrokeMergeTest, StrokeOpacityBlendsTheWholeStrokeOnce) {
  start(true);
  pic->merge_with_opacity = 1;
  pic->merge_opacity = 128;
  stroke_at(1, 1);
  pic->end_stroke();
  expect_pixel(1, 1, 127, 0, 128, 255);
  expect_pixel(2, 2, 0, 0, 255, 255);  // untouched pixels keep their colour
  expect_pixel(40, 2, 255, 255, 255, 0);  // transparent pixels load as white
  EXPECT_EQ(pic->paper->tiles_info->at(0, 0).state, 2);
  EXPECT_EQ(pic->get_tile_info(0, 0)->dirty, 3);
}

TEST_F(StrokeMergeTest, PreservedTransparencyKeepsTransparentPixelsTransparent) {
  for (bool opacity : {true, false}) {
    SCOPED_TRACE(opacity ? "with stroke opacity" : "without");
    start(true);
    layer->preserve_transparency = 1;
    pic->merge_with_opacity = opacity;
    pic->merge_opacity = 128;
    stroke_at(1, 1);
    stroke_at(40, 1);  // over a transparent pixel
    pic->end_stroke();
    t_tile_r<64, 4> v(layer->get_tile(0, 0));
    EXPECT_EQ(int(v.data[(1 * 64 + 40) * 4 + 3]), 0);
    EXPECT_EQ(int(v.data[(1 * 64 + 1) * 4 + 3]), 255);
    EXPECT_EQ(int(v.data[(1 * 64 + 1) * 4 + 0]), opacity ? 127 : 255);
  }
}

TEST_F(StrokeMergeTest, AStrokeOnAnEmptyTileTakesTheOpacityAsAlpha) {
  start(false);
  pic->merge_with_opacity = 1;
  pic->merge_opacity = 128;
  stroke_at(5, 5);
  pic->end_stroke();
  expect_pixel(5, 5, 255, 0, 0, 127);
  expect_pixel(6, 5, 255, 255, 255, 0);  // the surface's transparent white
}

TEST_F(StrokeMergeTest, MaskModeMergesIntoTheLayerMask) {
  start(true);
  pic->mask_mode = 1;
  be_pixel& p = pic->paper->paper->row(3)[4];
  p.a = 77 << 8;
  pic->end_stroke();
  ASSERT_NE(layer->mask, nullptr);
  t_tile_r<64, 1> m(layer->mask->tiles->tile_at(0, 0));
  ASSERT_NE(m.data, nullptr);
  EXPECT_EQ(int(m.data[3 * 64 + 4]), 77);
  EXPECT_EQ(pic->paper->tiles_info->at(0, 0).state, 2);
  expect_pixel(0, 0, 0, 0, 255, 255);  // the pixels are left alone
}

TEST_F(StrokeMergeTest, TheMergedTileIsRecomposedAndMarksTheFolderAbove) {
  start(true);
  pic->merge_with_opacity = 0;
  const int32_t before = layer->tiles_info->at(0, 0).change_count;
  stroke_at(2, 2);
  pic->end_stroke();
  EXPECT_GT(layer->tiles_info->at(0, 0).change_count, before);
  recompose_all(pic.get(), 2);
  const Rgb shown = pic->get_flat_pixel(2, 2);
  EXPECT_EQ(shown.b, 255);
  EXPECT_EQ(shown.r, 0);
}

}  // namespace
}  // namespace paint
