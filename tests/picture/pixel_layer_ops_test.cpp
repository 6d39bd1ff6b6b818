// Layer pixel operations on the build's pixel format: the work surface's
// transfers, the tone-curve and HSV blocks, mirrors, pixel picking, the
// background, line extraction and the selection operations. Expectations that
// differ between the formats come from the traits.
#include <cstring>
#include <memory>

#include "picture/layer_edit.h"
#include "picture/edits/line_art.h"
#include "picture_fixture.h"
#include "raster/surface/paper.h"
#include "raster/tiles/tile_filter.h"

namespace paint {
namespace {

constexpr int bpp = pixel_bytes, alpha = pixel_format::alpha;
constexpr bool grey = pixel_format::colours == 1;

// The surface keeps value × 256: a transparent pixel loads as 65535 with alpha
// 0; storing shifts each word right by 8.
TEST(PixelSurface, LoadAndStore) {
  TileMgr mgr;
  t_tile<64, pixel_bytes> tile;
  mgr.alloc_tile(&tile);
  fill_tile(&tile, 0, 0, 40, 0);
  c_paper paper(nullptr, 64, 64);
  paper.load_tile(&tile, 0, 0);
  const be_pixel& p = paper.paper->at(0, 0);
  EXPECT_EQ(p.b, 65535);
  EXPECT_EQ(p.a, 0);
  be_pixel& q = paper.paper->at(1, 0);
  q.b = q.g = q.r = 0x28FF;
  q.a = 0x8000;
  paper.store_tile(&tile, 0, 0);
  EXPECT_EQ(tile.data[bpp], 40);
  EXPECT_EQ(tile.data[bpp + alpha], 128);
  mgr.release_tile(&tile);
}

// An identity master with a halving alpha table keeps each grey and halves
// each alpha; the HSV block of a grey keeps it grey.
TEST(PixelFilters, ToneCurveAndHsvBlocks) {
  std::vector<uint8_t> src(4096 * bpp), dst(4096 * bpp);
  for (int i = 0; i < 4096; ++i) {
    pixel_format::put_colour(&src[i * bpp], uint8_t(i), uint8_t(i), uint8_t(i));
    src[i * bpp + alpha] = uint8_t(i * 7);
  }
  c_tone_curve_tables t;
  for (int i = 0; i < 256; ++i) t.alpha[i] = uint8_t(i / 2);
  tone_curve_block(dst.data(), src.data(), t, {});
  int bad = 0;
  for (int i = 0; i < 4096; ++i)
    bad += dst[i * bpp] != uint8_t(i) || dst[i * bpp + alpha] != uint8_t(i * 7) / 2;
  EXPECT_EQ(bad, 0);

  c_hsv_tables h;
  for (int i = 0; i < 256; ++i) h.value[i] = uint8_t(255 - i);
  dst = src;
  hsv_block(dst.data(), src.data(), h, {});
  bad = 0;
  for (int i = 0; i < 4096; ++i) bad += dst[i * bpp] != uint8_t(255 - uint8_t(i)) || dst[i * bpp + alpha] != src[i * bpp + alpha];
  EXPECT_EQ(bad, 0);
}

class PixelLayerOps : public PictureTest {};

// Mirroring reverses only the canvas-width pixels of each row; pixels past
// the canvas in the last tile column stay where they are.
TEST_F(PixelLayerOps, MirrorKeepsPixelsPastTheCanvas) {
  auto pic = new_pic(100, 64);
  Layer* l = add_layer(*pic, "l");
  put_pixel(l, 0, 3, 10, 10, 10, 255);
  put_pixel(l, 30, 3, 20, 20, 20, 200);
  put_pixel(l, 110, 3, 30, 30, 30, 255);  // past the canvas
  pic->rebuild_layer_tree();
  pic->set_current_layer(l);
  hreverse_layer(pic.get(), l);
  unsigned char p[4];
  l->get_pixel(p, 99, 3);
  EXPECT_EQ(int(p[2]), 10);
  EXPECT_EQ(int(p[3]), 255);
  l->get_pixel(p, 69, 3);
  EXPECT_EQ(int(p[2]), 20);
  EXPECT_EQ(int(p[3]), 200);
  t_tile_r<64, pixel_bytes> v(l->get_tile(1, 0));
  ASSERT_NE(v.data, nullptr);
  EXPECT_EQ(v.data[(3 * 64 + 46) * bpp], 30);
  EXPECT_EQ(v.data[(3 * 64 + 46) * bpp + alpha], 255);
}

TEST_F(PixelLayerOps, PickingAPixel) {
  auto pic = new_pic(130, 64);
  Layer* l = add_layer(*pic, "l");
  put_pixel(l, 5, 6, 90, 90, 90, 200);
  unsigned char p[4];
  l->get_pixel(p, 5, 6);
  EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{90, 90, 90, 200}));
  l->get_pixel(p, 100, 6);  // a tile without a block
  EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{255, 255, 255, 0}));
  l->get_pixel(p, 500, 6);  // outside the canvas
  EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{0, 0, 0, 0}));
}

// A grey background takes the colour's luminance: red gives 76, white 255.
TEST_F(PixelLayerOps, BackgroundColour) {
  auto pic = new_pic(64, 64);
  for (auto [colour, want] : {std::pair{Rgb(255, 0, 0), 76}, std::pair{Rgb(255, 255, 255), 255}}) {
    pic->set_background_color(colour);
    t_tile_r<64, pixel_bytes> v(&pic->background);
    EXPECT_EQ(v.data[0], grey ? want : colour.b);
    EXPECT_EQ(v.data[alpha], 255);
  }
}

// Line extraction: alpha = (255 − luminance)·alpha / 255, black pixels.
TEST_F(PixelLayerOps, LineExtraction) {
  auto pic = new_pic(64, 64);
  Layer* l = add_layer(*pic, "l");
  put_pixel(l, 1, 1, 255, 255, 255, 255);
  put_pixel(l, 2, 1, 0, 0, 0, 255);
  put_pixel(l, 3, 1, 100, 100, 100, 128);
  pic->rebuild_layer_tree();
  pic->set_current_layer(l);
  extract_line(pic.get(), l);
  unsigned char p[4];
  l->get_pixel(p, 1, 1);
  EXPECT_EQ(int(p[3]), 0);
  l->get_pixel(p, 2, 1);
  EXPECT_EQ(int(p[3]), 255);
  EXPECT_EQ(int(p[0]), 0);
  l->get_pixel(p, 3, 1);
  EXPECT_EQ(int(p[3]), 155 * 128 / 255);
}

}  // namespace
}  // namespace paint
