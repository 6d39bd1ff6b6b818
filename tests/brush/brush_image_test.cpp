// Tips and textures read from image files, their thumbnails and the start-up scan.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/dib/dib.h"
#include "brush/record/brush.h"
#include "brush/record/brush_mgr.h"
#include "brush/tips/brush_tip.h"
#include "brush/tips/texture_bitmap.h"
#include "brush_test_util.h"
#include "codec/cx_image.h"
#include "raster/bitmap/bitmap.h"
#include "support/source_tree.h"

namespace paint {
namespace {

namespace fs = std::filesystem;
using test::temp_program_folder;
using test::test_settings;

// Writes a w × h image whose blue byte is f(x, y) (green and red 0).
template <class F>
void write_image(const std::string& path, int w, int h, F f) {
  fs::create_directories(fs::path(path).parent_path());
  c_dib24 dib;
  ASSERT_TRUE(dib.create(w, h));
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      unsigned char* p = dib.get_ptr(x, y);
      p[0] = static_cast<unsigned char>(f(x, y));
      p[1] = p[2] = 0;
    }
  ASSERT_EQ(save_dib24_image(path, &dib), 1);
}

void set_age(const std::string& path, int seconds_from_now) {
  fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(seconds_from_now));
}

TEST(BrushTexture, MasksPlanesAndThumbnail) {
  temp_program_folder dir("texture");
  pow2_mask(0);
  struct { int n; uint32_t mask; } masks[] = {{1, 0}, {2, 1}, {3, 3}, {300, 511}, {256, 255}, {16384, 16383}, {20000, 0}};
  for (auto& c : masks) EXPECT_EQ(pow2_mask(c.n), c.mask) << c.n;

  write_image(dir.path("texture/odd.png"), 300, 200, [](int x, int y) { return (x + 2 * y) % 256; });
  write_image(dir.path("texture/sub/even.bmp"), 256, 128, [](int x, int) { return x; });
  c_texture_bitmap odd("odd", dir.path("texture/odd.png"), "/");
  odd.load();
  ASSERT_NE(odd.plain, nullptr);
  EXPECT_EQ(odd.width_mask, 511u);
  EXPECT_EQ(odd.height_mask, 255u);
  EXPECT_FALSE(odd.pow2);
  EXPECT_EQ(odd.plain->data[5 * 300 + 7], (7 + 10) % 256);
  EXPECT_EQ(odd.inverted->data[5 * 300 + 7], 255 - (7 + 10) % 256);
  // The thumbnail tiles the image from its top-left corner into 48 × 48.
  ASSERT_NE(odd.thumbnail, nullptr);
  EXPECT_EQ(odd.thumbnail->width, 48);
  EXPECT_EQ(*odd.thumbnail->get_ptr(40, 3), (40 + 6) % 256);
  EXPECT_TRUE(fs::exists(dir.path("config/texture_thumbnail/odd.png")));

  c_texture_bitmap even("even", dir.path("texture/sub/even.bmp"), "sub");
  even.load();
  EXPECT_EQ(even.width_mask, 255u);
  EXPECT_EQ(even.height_mask, 127u);
  EXPECT_TRUE(even.pow2);
  EXPECT_TRUE(fs::exists(dir.path("config/texture_thumbnail/sub/even.bmp")));

  // The plane a brush uses follows parameter 30.
  c_brush b;
  b.texture = &odd;
  EXPECT_EQ(b.get_texture_bitmap(), odd.plain.get());
  b.params[30].value_i32 = 0;
  EXPECT_EQ(b.get_texture_bitmap(), odd.inverted.get());

  c_texture_bitmap missing("m", dir.path("texture/m.png"), "/");
  missing.load();
  EXPECT_EQ(missing.plain, nullptr);
  EXPECT_EQ(missing.get_thumbnail(), nullptr);
}

TEST(BrushTipSource, LoadsScaledForTheMaximumSize) {
  temp_program_folder dir("tipload");
  test_settings settings;
  write_image(dir.path("brush_bitmap/small.png"), 40, 20, [](int x, int) { return x < 20 ? 0 : 255; });
  BrushBitmapSource src("small", dir.path("brush_bitmap/small.png"), "/");
  src.load_bitmap();
  ASSERT_NE(src.tip, nullptr);
  EXPECT_EQ(src.tip->size, 400);  // the shorter side scaled up to the maximum size
  EXPECT_EQ(src.tip->at(10, 10), 255);
  BrushBitmapSource missing("none", dir.path("brush_bitmap/none.png"), "/");
  missing.load_bitmap();
  EXPECT_EQ(missing.tip, nullptr);
  EXPECT_EQ(missing.get_thumbnail(), nullptr);
}

TEST(BrushTipSource, ThumbnailIsRebuiltOnlyWhenTheSourceIsNewer) {
  temp_program_folder dir("thumb");
  test_settings settings;
  const std::string tip = dir.path("brush_bitmap/dot.png");
  const std::string thumb = dir.path("config/bitmap_thumbnail/dot.png");
  write_image(tip, 64, 64, [](int, int) { return 10; });
  set_age(tip, -100);
  {
    BrushBitmapSource src("dot", tip, "/");
    c_dib24* t = src.get_thumbnail();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 32);
    EXPECT_EQ(*t->get_ptr(5, 5), 10);
    EXPECT_NE(src.tip, nullptr);
    ASSERT_TRUE(fs::exists(thumb));
  }
  // A cached thumbnail newer than its source is read as it is.
  write_image(thumb, 32, 32, [](int, int) { return 200; });
  set_age(thumb, -50);
  {
    BrushBitmapSource src("dot", tip, "/");
    EXPECT_EQ(*src.get_thumbnail()->get_ptr(5, 5), 200);
    EXPECT_EQ(src.tip, nullptr);
  }
  // Touching the source makes the next request rebuild it.
  set_age(tip, 0);
  {
    BrushBitmapSource src("dot", tip, "/");
    EXPECT_EQ(*src.get_thumbnail()->get_ptr(5, 5), 10);
  }
  // Subfolder tips keep their thumbnails in a subfolder.
  write_image(dir.path("brush_bitmap/soft/dot.bmp"), 64, 64, [](int, int) { return 30; });
  BrushBitmapSource sub("dot", dir.path("brush_bitmap/soft/dot.bmp"), "soft");
  ASSERT_NE(sub.get_thumbnail(), nullptr);
  EXPECT_TRUE(fs::exists(dir.path("config/bitmap_thumbnail/soft/dot.bmp")));
}

TEST(BrushManagerScan, RootTipsFirstThenSubfolders) {
  temp_program_folder dir("scan");
  test_settings settings;
  write_image(dir.path("brush_bitmap/b.png"), 8, 8, [](int, int) { return 0; });
  write_image(dir.path("brush_bitmap/a.bmp"), 8, 8, [](int, int) { return 0; });
  write_image(dir.path("brush_bitmap/soft/a.png"), 8, 8, [](int, int) { return 0; });
  std::ofstream(dir.path("brush_bitmap/soft/note.txt")) << "not a tip";
  write_image(dir.path("texture/paper.png"), 8, 8, [](int, int) { return 0; });
  c_brush_mgr mgr;
  mgr.load_all();
  ASSERT_EQ(mgr.bitmap_sources().size(), 3u);
  EXPECT_EQ(mgr.bitmap_sources()[0]->name, "a");  // *.bmp before *.png
  EXPECT_EQ(mgr.bitmap_sources()[1]->name, "b");
  EXPECT_EQ(mgr.bitmap_sources()[2]->folder, "soft");
  EXPECT_EQ(mgr.find_bitmap_source("a", "")->folder, "/");
  ASSERT_EQ(mgr.textures().size(), 1u);
  for (auto& b : mgr.tool_brushes()) EXPECT_EQ(b->tip, mgr.bitmap_sources()[0].get());
  // Choosing another tool loads the tip of its brush.
  mgr.select_tool_brush(3);
  EXPECT_NE(mgr.bitmap_sources()[0]->tip, nullptr);
  c_brush* b = mgr.current_brush();
  b->set_texture_by_name("paper", "", false);
  EXPECT_NE(b->get_texture_bitmap(), nullptr);
}

// The tips and textures that ship with the program load.
TEST(BrushManagerScan, ShippedResourcesLoad) {
  temp_program_folder dir("shipped");
  test_settings settings;
  fs::copy(fs::path(kvtest::source_dir()) / "resources", dir.dir, fs::copy_options::recursive);
  c_brush_mgr mgr;
  mgr.load_all();
  EXPECT_GE(mgr.bitmap_sources().size(), 4u);
  EXPECT_GE(mgr.textures().size(), 2u);
  // A new user's tool brushes start on the plain round tip, not on whichever
  // textured tip happens to list first.
  for (auto& b : mgr.tool_brushes()) {
    ASSERT_NE(b->tip, nullptr);
    EXPECT_EQ(b->tip->name, "round_hard");
  }
  for (auto& s : mgr.bitmap_sources()) {
    s->load_bitmap();
    ASSERT_NE(s->tip, nullptr) << s->name;
    EXPECT_EQ(s->tip->size, 400) << s->name;
  }
  for (auto& t : mgr.textures()) {
    t->load();
    ASSERT_NE(t->plain, nullptr) << t->name;
  }
}

}  // namespace
}  // namespace paint
