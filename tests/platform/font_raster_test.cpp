// The window-free text rasteriser: faces, the Japanese fallback, styles and
// clipping of one character's coverage.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/font_raster.h"

using namespace paint;

namespace {

struct canvas {
  int width, height;
  std::vector<uint8_t> pixels;
  canvas(int w, int h) : width(w), height(h), pixels(size_t(w) * h, 0) {}
  c_coverage_view view() { return {pixels.data(), width, height, width}; }
  long sum() const {
    long s = 0;
    for (uint8_t v : pixels) s += v;
    return s;
  }
  // The mean column of the coverage in rows [y0, y1).
  double mean_x(int y0, int y1) const {
    double s = 0, w = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < width; ++x) s += double(x) * pixels[size_t(y) * width + x], w += pixels[size_t(y) * width + x];
    return w > 0 ? s / w : -1;
  }
};

bool is_cjk_family(const std::string& f) { return f == "IPAGothic" || f.find("CJK") != std::string::npos; }

TEST(FontRaster, FacesMapToInstalledFonts) {
  struct row {
    const char* face;
    bool cjk;  // drawn with the Japanese font
  } rows[] = {
      {"DejaVu Sans", false},
      {"dejavu sans", false},  // family names compare without case
      {"MSゴシック", true},
      {"ＭＳ ゴシック", true},
      {"", true},
      {"No Such Face 12345", true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.face);
    c_font_raster font(r.face, false, false);
    EXPECT_EQ(is_cjk_family(font.family()), r.cjk) << font.family();
    canvas c(48, 48);
    c_glyph_result g = font.draw_char("A", 40, 0, 0, c.view());
    EXPECT_EQ(g.bytes, 1);
    EXPECT_TRUE(g.drawn);
    EXPECT_EQ(g.family, font.family());
    EXPECT_GT(c.sum(), 255 * 50);
  }
}

TEST(FontRaster, JapaneseCharacterIsOneWholeCharacterFromTheCjkFont) {
  // A Latin face lacks kana: the Japanese font draws it.
  c_font_raster font("DejaVu Sans", false, false);
  canvas c(64, 64);
  c_glyph_result g = font.draw_char("あいう", 60, 0, 0, c.view());
  EXPECT_EQ(g.bytes, 3);
  EXPECT_TRUE(g.drawn);
  EXPECT_TRUE(is_cjk_family(g.family)) << g.family;
  EXPECT_GT(c.sum(), 255 * 100);
}

TEST(FontRaster, EmptyMalformedAndOutOfRangeDrawNothing) {
  c_font_raster font("DejaVu Sans", false, false);
  struct row {
    std::string text;
    int height, bytes;
  } rows[] = {
      {"", 40, 0},
      {"\xE3\x81", 40, 1},  // a cut-off kana
      {"\xFF" "A", 40, 1},
      {"A", 0, 1},
      {"A", -5, 1},
      {"A", c_font_raster::max_height + 1, 1},
  };
  for (const row& r : rows) {
    canvas c(32, 32);
    c_glyph_result g = font.draw_char(r.text, r.height, 0, 0, c.view());
    EXPECT_EQ(g.bytes, r.bytes);
    EXPECT_FALSE(g.drawn);
    EXPECT_EQ(c.sum(), 0);
  }
}

TEST(FontRaster, BoldAddsAndItalicSlantsCoverage) {
  // DejaVu has real bold and oblique files; IPAGothic has them synthesised.
  for (const char* face : {"DejaVu Sans", "MSゴシック"}) {
    SCOPED_TRACE(face);
    canvas plain(80, 80), bold(80, 80), italic(80, 80);
    c_font_raster(face, false, false).draw_char("I", 72, 10, 0, plain.view());
    c_font_raster(face, true, false).draw_char("I", 72, 10, 0, bold.view());
    c_font_raster(face, false, true).draw_char("I", 72, 10, 0, italic.view());
    EXPECT_GT(bold.sum(), plain.sum() * 11 / 10);
    // The upright stem's top and bottom halves line up; the slanted one's top
    // half lies to the right of its bottom half.
    EXPECT_NEAR(plain.mean_x(0, 36), plain.mean_x(36, 72), 1.0);
    EXPECT_GT(italic.mean_x(0, 36), italic.mean_x(36, 72) + 3.0);
  }
}

TEST(FontRaster, CoverageIsClippedToTheTargetAndKeepsTheMaximum) {
  c_font_raster font("DejaVu Sans", false, false);
  // A large glyph far off every edge of a small target writes nothing outside it.
  std::vector<uint8_t> guarded(size_t(20) * 30, 7);
  c_coverage_view inner{guarded.data() + 5 * 20 + 5, 10, 20, 20};  // rows 5..24, columns 5..14
  for (int x : {-60, -20, 0, 3}) font.draw_char("W", 80, x, -30, inner);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 20; ++x)
      if (y < 5 || y >= 25 || x < 5 || x >= 15) {
        ASSERT_EQ(guarded[size_t(y) * 20 + x], 7) << x << "," << y;
      }

  // Drawing the same character twice leaves the coverage as it was.
  canvas once(48, 48), twice(48, 48);
  font.draw_char("g", 40, 4, 2, once.view());
  font.draw_char("g", 40, 4, 2, twice.view());
  font.draw_char("g", 40, 4, 2, twice.view());
  EXPECT_EQ(once.pixels, twice.pixels);
}

TEST(FontRaster, TheCellHeightPlacesTheGlyphInsideTheCell) {
  c_font_raster font("DejaVu Sans", false, false);
  for (int h : {12, 41, 120}) {
    SCOPED_TRACE(h);
    canvas c(h * 2, h * 2);
    font.draw_char("M", h, 0, 0, c.view());
    int lowest = -1, highest = -1;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        if (c.pixels[size_t(y) * c.width + x]) {
          if (highest < 0) highest = y;
          lowest = y;
        }
    ASSERT_GE(highest, 0);
    EXPECT_LT(lowest, h);            // the capital ends above the descent
    EXPECT_GE(lowest - highest + 1, h / 2);  // and is at least half the cell tall
  }
}

}  // namespace
