// Flat image import and export: a table of imported files (alpha kept or
// opaque, edge tiles transparent, null for what decodes as nothing or is too
// large), exports fitted to a side, at canvas size, of one layer, and layers
// copied to another canvas size.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "base/services.h"
#include "../codec/codec_fixtures.h"
#include "doc_fixture.h"
#include "codec/cx_image.h"
#include "formats/image_export.h"
#include "formats/image_import.h"
#include "picture/blend_funcs.h"
#include "picture/ports/mode_flags.h"

using namespace paint;
using namespace doctest;

namespace {

void be32(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s += char((v >> (8 * i)) & 0xFF);
}

// A PNG header declaring w × h and nothing after it.
std::string png_header(uint32_t w, uint32_t h) {
  std::string ihdr;
  be32(ihdr, w);
  be32(ihdr, h);
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  std::string chunk;
  be32(chunk, 13);
  std::string body = "IHDR" + ihdr;
  chunk += body;
  be32(chunk, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk;
}

// Pixel (x, y) of the layer as B, G, R, A; a tile without a block reads 0.
std::vector<int> layer_px(Layer* layer, int x, int y) {
  t_tile<64, 4>* tile = layer->get_tile(x / 64, y / 64);
  if (!tile || !tile->data) return {0, 0, 0, 0};
  t_tile_r<64, 4> view(tile);
  const uint8_t* p = view.data + ((y % 64) * 64 + x % 64) * 4;
  return {p[0], p[1], p[2], p[3]};
}

class ImageIoTest : public ::testing::Test {
protected:
  ImageIoTest() {
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
    services.add(std::make_unique<c_blend_funcs>());
  }
  c_services services;
  kvtest::temp_dir dir;
};

TEST_F(ImageIoTest, ImportKeepsAlphaOrMakesOpaqueAndRefusesWhatIsNoImage) {
  // 100 × 70 RGBA: pixel (x, y) = (x, y, x ^ y) with alpha 0 on even x.
  std::vector<uint8_t> rgba;
  for (int y = 0; y < 70; y++)
    for (int x = 0; x < 100; x++) rgba.insert(rgba.end(), {uint8_t(x), uint8_t(y), uint8_t(x ^ y), uint8_t(x % 2 ? 200 : 0)});
  ASSERT_TRUE(kvtest::write_png(dir.file("a.png"), 100, 70, PNG_FORMAT_RGBA, rgba));
  ASSERT_TRUE(kvtest::write_png(dir.file("png.jpg"), 100, 70, PNG_FORMAT_RGBA, rgba));
  std::vector<uint8_t> grey(100 * 70);
  for (size_t i = 0; i < grey.size(); i++) grey[i] = uint8_t(i * 3);
  ASSERT_TRUE(kvtest::write_png(dir.file("g.png"), 100, 70, PNG_FORMAT_GRAY, grey));
  std::vector<uint8_t> cmap = {10, 20, 30, 40, 50, 60};
  std::vector<uint8_t> index(100 * 70);
  for (size_t i = 0; i < index.size(); i++) index[i] = uint8_t(i % 2);
  ASSERT_TRUE(kvtest::write_png(dir.file("p.png"), 100, 70, PNG_FORMAT_RGB_COLORMAP, index, cmap));
  {
    cx_image img(100, 70, 24);
    for (int y = 0; y < 70; y++)
      for (int x = 0; x < 100; x++) {
        unsigned char* p = img.pixel(x, y);
        p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 90;
      }
    ASSERT_EQ(img.save(dir.file("b.bmp"), 90), 1);
    ASSERT_EQ(img.save(dir.file("j.jpg"), 90), 1);
  }
  kvtest::write_file(dir.file("junk.png"), "not an image at all");
  kvtest::write_file(dir.file("huge.png"), png_header(100000, 100000));

  struct row {
    const char* file;
    bool opens;
    bool alpha_kept;     // alpha from the file, else 255 everywhere
    std::vector<int> px;  // B, G, R of (3, 5); empty: not compared (lossy)
  } rows[] = {
      {"a.png", true, true, {3 ^ 5, 5, 3}},
      {"png.jpg", true, true, {3 ^ 5, 5, 3}},  // decoded by content, not name
      {"g.png", true, false, {}},
      {"p.png", true, false, {60, 50, 40}},    // index 1 at (3, 5)
      {"b.bmp", true, false, {3, 5, 90}},
      {"j.jpg", true, false, {}},
      {"junk.png", false, false, {}},
      {"huge.png", false, false, {}},
      {"missing.png", false, false, {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.file);
    std::unique_ptr<Pic> pic(load_image_as_pic(dir.file(r.file)));
    ASSERT_EQ(pic != nullptr, r.opens);
    if (!pic) continue;
    EXPECT_EQ(pic->width, 100);
    EXPECT_EQ(pic->height, 70);
    ASSERT_EQ(pic->get_layer_count(), 1);
    Layer* layer = pic->get_layer(0);
    EXPECT_EQ(layer->name, "layer1");
    EXPECT_EQ(pic->get_current_layer(), layer);
    if (!r.px.empty()) {
      std::vector<int> p = layer_px(layer, 3, 5);
      EXPECT_EQ(std::vector<int>(p.begin(), p.begin() + 3), r.px);
    }
    for (int y = 0; y < 70; y++)
      for (int x = 0; x < 100; x++)
        ASSERT_EQ(layer_px(layer, x, y)[3], r.alpha_kept ? (x % 2 ? 200 : 0) : 255) << x << "," << y;
    // Beyond the image the edge tiles are transparent black.
    for (int y = 0; y < 128; y++)
      for (int x = 0; x < 128; x++)
        if (x >= 100 || y >= 70) {
          ASSERT_EQ(layer_px(layer, x, y), (std::vector<int>{0, 0, 0, 0})) << x << "," << y;
        }
  }
}

// A 16-bit BMP whose masks include alpha (ARGB 4444 in a V4 header): every
// pixel's alpha comes from the file, so two imports are the same picture.
TEST_F(ImageIoTest, ABmpWithAnAlphaMaskImportsItsAlphaEveryTime) {
  std::string rows;
  for (int y = 0; y < 70; y++)
    for (int x = 0; x < 100; x++) kvtest::le16(rows, uint32_t((x % 16) << 12 | (y % 16) << 8 | 0x0F0));
  kvtest::write_file(dir.file("argb4444.bmp"),
                     kvtest::make_bmp(100, -70, 16, 3, {0x0F00, 0x00F0, 0x000F, 0xF000}, {}, rows, 108));
  std::vector<std::vector<int>> first;
  for (int round = 0; round < 2; round++) {
    std::unique_ptr<Pic> pic(load_image_as_pic(dir.file("argb4444.bmp")));
    ASSERT_NE(pic, nullptr);
    Layer* layer = pic->get_layer(0);
    std::vector<std::vector<int>> pixels;
    for (int y = 0; y < 70; y++)
      for (int x = 0; x < 100; x++) {
        pixels.push_back(layer_px(layer, x, y));
        ASSERT_EQ(pixels.back(), (std::vector<int>{0, 255, (y % 16) * 17, (x % 16) * 17})) << x << "," << y;
      }
    if (round == 0) first = pixels;
    EXPECT_EQ(pixels, first);
  }
}

TEST_F(ImageIoTest, AHugeDeclaredSizeIsRefusedInBoundedMemory) {
  kvtest::write_file(dir.file("huge.png"), png_header(100000, 100000));
  rlimit old;
  getrlimit(RLIMIT_AS, &old);
#if !defined(__SANITIZE_ADDRESS__)
  rlimit capped = old;
  capped.rlim_cur = 1ull << 31;  // far below the 40 GB the header claims
  setrlimit(RLIMIT_AS, &capped);
#endif
  Pic* pic = load_image_as_pic(dir.file("huge.png"));
  setrlimit(RLIMIT_AS, &old);
  EXPECT_EQ(pic, nullptr);
  delete pic;
}

// A picture of w × h whose one layer is opaque red-ish with a gradient.
std::unique_ptr<Pic> painted(int w, int h) {
  auto pic = std::make_unique<Pic>(get_tile_mgr(), w, h);
  Layer* layer = pic->layers->new_layer(0);
  for (int r = 0; r < pic->tile_rows; r++)
    for (int c = 0; c < pic->tile_cols; c++)
      paint_tile(layer, c, r, [](int x, int y, uint8_t* p) {
        p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 200, p[3] = 255;
      });
  pic->current_layer = layer;
  pic->rebuild_layer_tree();
  pic->mark_all_tiles();
  return pic;
}

TEST_F(ImageIoTest, ExportsFitToASideAndAtCanvasSizeWriteTheFlattenedImage) {
  struct row {
    int w, h;
    int out_w, out_h;  // 0: no file
  } rows[] = {{1000, 500, 200, 100}, {150, 90, 150, 90}, {3000, 1, 0, 0}, {200, 200, 200, 200}};
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.w) + "x" + std::to_string(r.h));
    auto pic = painted(r.w, r.h);
    std::string file = dir.file("t" + std::to_string(r.w) + ".png");
    save_thumbnail_image(file, pic.get(), 200);
    cx_image back;
    EXPECT_EQ(back.load(file), r.out_w > 0);
    EXPECT_EQ(back.width, r.out_w);
    EXPECT_EQ(back.height, r.out_h);
  }
  auto pic = painted(130, 70);
  ASSERT_EQ(save_picture_image_full(dir.file("full.png"), pic.get(), 90), 1);
  ASSERT_EQ(save_picture_image(dir.file("same.png"), pic.get(), 130, 70, 90), 1);
  EXPECT_EQ(kvtest::read_file(dir.file("full.png")), kvtest::read_file(dir.file("same.png")));
  cx_image full;
  ASSERT_TRUE(full.load(dir.file("full.png")));
  EXPECT_EQ(full.pixel(129, 69)[0], 129);
  EXPECT_EQ(full.pixel(129, 69)[1], 69);
  EXPECT_EQ(full.pixel(129, 69)[2], 200);
  // Canvas-size JPEG and PNG files are encoded straight from the flattened
  // image's rows: the same bytes as encoding those pixels from an image, also
  // for a picture one row high.
  for (const auto& [direct, copied] : {std::pair{"direct.jpg", "copied.jpg"}, std::pair{"direct.png", "copied.png"}}) {
    SCOPED_TRACE(direct);
    ASSERT_EQ(save_picture_image_full(dir.file(direct), pic.get(), 90), 1);
    ASSERT_EQ(full.save(dir.file(copied), 90), 1);
    EXPECT_EQ(kvtest::read_file(dir.file(direct)), kvtest::read_file(dir.file(copied)));
  }
  auto one_row = painted(40, 1);
  ASSERT_EQ(save_picture_image_full(dir.file("row.png"), one_row.get(), 90), 1);
  cx_image row_back;
  ASSERT_TRUE(row_back.load(dir.file("row.png")));
  EXPECT_EQ(row_back.height, 1);
  EXPECT_EQ(row_back.pixel(39, 0)[0], 39);
  // Preview JPEGs that fit are written at the given quality like scaled ones.
  save_preview_jpeg(dir.file("q10.jpg"), pic.get(), 500, 10);
  save_preview_jpeg(dir.file("q95.jpg"), pic.get(), 500, 95);
  EXPECT_LT(kvtest::read_file(dir.file("q10.jpg")).size(), kvtest::read_file(dir.file("q95.jpg")).size());
  // Nothing for a foreign picture, an unknown extension or a zero side.
  EXPECT_EQ(save_picture_image_full(dir.file("x.png"), nullptr, 90), 0);
  EXPECT_EQ(save_picture_image(dir.file("x.tga"), pic.get(), 130, 70, 90), 0);
  EXPECT_EQ(save_picture_image(dir.file("x.png"), pic.get(), 0, 70, 90), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.png")));
}

TEST_F(ImageIoTest, LayerExportWritesRawPixelsWithAlpha) {
  auto pic = std::make_unique<Pic>(get_tile_mgr(), 70, 40);
  Layer* empty = pic->layers->new_layer(0);
  Layer* painted_layer = pic->layers->new_layer(1);
  paint_tile(painted_layer, 1, 0, [](int x, int y, uint8_t* p) {
    p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 7, p[3] = uint8_t(x * 3);
  });
  painted_layer->opacity = 10;  // not applied to the export
  painted_layer->visible = 0;
  EXPECT_EQ(save_layer_image(dir.file("e.png"), pic.get(), nullptr), 0);
  EXPECT_EQ(save_layer_image(dir.file("e.png"), nullptr, empty), 0);
  ASSERT_EQ(save_layer_image(dir.file("e.png"), pic.get(), empty), 1);
  ASSERT_EQ(save_layer_image(dir.file("p.png"), pic.get(), painted_layer), 1);
  uint32_t format;
  std::vector<uint8_t> rgba;
  int w, h;
  ASSERT_TRUE(kvtest::read_png(dir.file("e.png"), format, rgba, w, h));
  EXPECT_EQ(w, 70);
  EXPECT_EQ(h, 40);
  EXPECT_TRUE(format & PNG_FORMAT_FLAG_ALPHA);
  for (size_t i = 3; i < rgba.size(); i += 4) ASSERT_EQ(rgba[i], 0);
  ASSERT_TRUE(kvtest::read_png(dir.file("p.png"), format, rgba, w, h));
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 70; x++) {
      const uint8_t* p = &rgba[size_t(y * 70 + x) * 4];
      std::vector<int> got{p[0], p[1], p[2], p[3]};
      std::vector<int> want = x < 64 ? std::vector<int>{0, 0, 0, 0} : std::vector<int>{7, y, x, (x * 3) & 255};
      ASSERT_EQ(got, want) << x << "," << y;
    }
}

TEST_F(ImageIoTest, LayerCopiesAreResampledToTheNewCanvas) {
  auto src = std::make_unique<Pic>(get_tile_mgr(), 200, 200);
  Layer* opaque = src->layers->new_layer(0);
  Layer* framed = src->layers->new_layer(1);  // transparent 20-pixel border
  for (int r = 0; r < src->tile_rows; r++)
    for (int c = 0; c < src->tile_cols; c++) {
      paint_tile(opaque, c, r, [](int x, int y, uint8_t* p) {
        p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t((x + y) / 2), p[3] = 255;
      });
      paint_tile(framed, c, r, [](int x, int y, uint8_t* p) {
        bool inside = x >= 20 && y >= 20 && x < 180 && y < 180;
        p[0] = p[1] = p[2] = 50;
        p[3] = inside ? 255 : 0;
      });
    }
  auto small = std::make_unique<Pic>(get_tile_mgr(), 100, 100);
  Layer* s = small->layers->new_layer(0);
  copy_layer_resized(small.get(), s, src.get(), opaque);
  for (int y = 0; y < 100; y += 7)
    for (int x = 0; x < 100; x += 9) {
      // The mean of the 2 × 2 source area: (2x + 0.5, 2y + 0.5), rounding either way.
      std::vector<int> p = layer_px(s, x, y);
      EXPECT_NEAR(p[0], 2 * x + 0.5, 1) << x << "," << y;
      EXPECT_NEAR(p[1], 2 * y + 0.5, 1);
      EXPECT_EQ(p[3], 255);
    }

  auto big = std::make_unique<Pic>(get_tile_mgr(), 400, 400);
  Layer* b1 = big->layers->new_layer(0);
  Layer* b2 = big->layers->new_layer(1);
  copy_layer_resized(big.get(), b1, src.get(), opaque);
  copy_layer_resized(big.get(), b2, src.get(), framed);
  EXPECT_LT(layer_px(b1, 0, 0)[3], 255);      // samples reach the outside
  EXPECT_LT(layer_px(b1, 399, 200)[3], 255);
  EXPECT_EQ(layer_px(b1, 200, 200)[3], 255);  // inside stays opaque
  EXPECT_EQ(layer_px(b1, 2, 200)[3], 255);
  for (int i = 0; i < 400; i += 3) {
    EXPECT_EQ(layer_px(b2, i, 0)[3], 0);
    EXPECT_EQ(layer_px(b2, 0, i)[3], 0);
    EXPECT_EQ(layer_px(b2, 399, i)[3], 0);
  }
  EXPECT_EQ(layer_px(b2, 200, 200)[3], 255);
  // Every tile of the destination grid has a block.
  Tiles* grid = b2->image->tiles;
  for (int i = 0; i < grid->columns * grid->rows; i++) EXPECT_NE(grid->tiles[i].data, nullptr);
  // Foreign pictures copy nothing.
  copy_layer_resized(nullptr, b1, src.get(), opaque);
}

}  // namespace
