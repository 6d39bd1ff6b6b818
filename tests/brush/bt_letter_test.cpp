// The brushes that make their own tips: the letter brush turns each dab into
// the next character of a text, the S1 brush stamps what its first dab left.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/dib/dib.h"
#include "base/services.h"
#include "brush/record/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/record/brush_mgr.h"
#include "brush/record/brush_text.h"
#include "brush/tips/brush_tip.h"
#include "brush/types/bt_letter.h"
#include "brush/types/bt_s1.h"
#include "brush/ports/color_mgr.h"
#include "brush_test_util.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "platform/core/font_raster.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_view.h"

namespace paint {
namespace {

struct letter_settings : test::test_settings {
  bool repeat = true;
  bool letter_repeat() const override { return repeat; }
};

// The coverage a character image stands for: 255 − blue, row by row.
std::vector<uint8_t> coverage_of(const c_dib24& image) {
  std::vector<uint8_t> c;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) c.push_back(uint8_t(255 - *image.get_ptr(x, y)));
  return c;
}

// What the rasteriser draws for one character in an l × l square.
std::vector<uint8_t> rendered(const char* ch, int l, int height, const c_brush_text_font& f) {
  std::vector<uint8_t> c(size_t(l) * l, 0);
  c_font_raster(f.face, f.bold, f.italic).draw_char(ch, height, 0, 0, {c.data(), l, l, l});
  return c;
}

bool is_blank(const std::vector<uint8_t>& c) {
  for (uint8_t v : c)
    if (v) return false;
  return true;
}

// Records each dab with a copy of the character image it was drawn with.
struct letter_probe : c_bt_letter {
  struct dab {
    double x, y, r;
    int side;
    std::vector<uint8_t> coverage;
  };
  std::vector<dab> dabs;
  void draw_symmetric(c_paper*, double x, double y, double r, const c_rgb&) override {
    dabs.push_back({x, y, r, image ? image->width : 0, image ? coverage_of(*image) : std::vector<uint8_t>()});
  }
};

class LetterBrush : public ::testing::Test {
protected:
  LetterBrush() {
    type.engine = &engine;
    set_brush_text_font({});
  }
  // A paint operation with these brush text lines, then n dabs of radius r.
  void paint(const std::vector<std::string>& lines, int n, double r = 10) {
    set_brush_text_lines(lines);
    type.dabs.clear();
    type.begin_paint();
    for (int i = 0; i < n; ++i) type.draw_dab(nullptr, 50 + 10 * i, 40, r, c_rgb(0, 0, 0));
  }

  letter_settings settings;
  BrushEngine engine;
  letter_probe type;
};

TEST_F(LetterBrush, TextWithAndWithoutRepeat) {
  const auto A = rendered("A", 41, 41, {}), B = rendered("B", 41, 41, {});
  ASSERT_FALSE(is_blank(A));
  ASSERT_NE(A, B);

  settings.repeat = false;
  paint({"AB"}, 5);
  ASSERT_EQ(type.dabs.size(), 2u);  // then nothing
  EXPECT_EQ(type.dabs[0].coverage, A);
  EXPECT_EQ(type.dabs[1].coverage, B);
  EXPECT_EQ(type.dabs[1].x, 60);

  settings.repeat = true;
  paint({"AB"}, 5);
  ASSERT_EQ(type.dabs.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(type.dabs[i].coverage, i % 2 ? B : A) << i;
}

TEST_F(LetterBrush, AJapaneseCharacterIsOneDabFromTheCjkFont) {
  set_brush_text_font({"DejaVu Sans", false, false});
  paint({"あA"}, 1);
  ASSERT_EQ(type.dabs.size(), 1u);
  EXPECT_EQ(type.position, 3);  // the whole character
  const c_glyph_result g = c_font_raster("DejaVu Sans", false, false).draw_char("あ", 41, 0, 0, {});
  EXPECT_TRUE(g.family == "IPAGothic" || g.family.find("CJK") != std::string::npos) << g.family;
  EXPECT_FALSE(is_blank(type.dabs[0].coverage));
  EXPECT_EQ(type.dabs[0].coverage, rendered("あ", 41, 41, {"DejaVu Sans", false, false}));
}

TEST_F(LetterBrush, ImageSizeAndItalicHeight) {
  struct row {
    double r, max_size;
    bool italic;
    int side, height;
  } rows[] = {
      {10, 400, false, 41, 41},
      {10, 400, true, 41, 34},  // 0.85 × 41
      {0.3, 400, false, 2, 2},
      {150, 400, false, 400, 400},  // 4 r + 1 capped at the maximum brush size
      {150, 500, false, 500, 500},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.r);
    settings.max_size = c.max_size;
    const c_brush_text_font f{"", false, c.italic};
    set_brush_text_font(f);
    paint({"W"}, 1, c.r);
    ASSERT_EQ(type.dabs.size(), 1u);
    EXPECT_EQ(type.dabs[0].side, c.side);
    EXPECT_EQ(type.dabs[0].coverage, rendered("W", c.side, c.height, f));
  }
  // The italic height matters: the full height draws a different image.
  EXPECT_NE(rendered("W", 41, 34, {"", false, true}), rendered("W", 41, 41, {"", false, true}));
}

TEST_F(LetterBrush, EachOperationTakesTheNextLine) {
  paint({"A", "B"}, 1);
  paint({"A", "B"}, 1);
  paint({"A", "B"}, 1);
  EXPECT_EQ(type.text, "A");  // wrapped
  EXPECT_EQ(type.line_index, 1);
  paint({}, 1);  // an empty list: the default text
  EXPECT_EQ(type.text, c_bt_letter::default_text);
  EXPECT_EQ(type.line_index, 0);
  paint({""}, 3);  // an empty line draws nothing
  EXPECT_TRUE(type.dabs.empty());
}

// ---- through the engine onto a picture ---------------------------------------

class TipBrushes : public ::testing::Test {
protected:
  TipBrushes() {
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
    services.add<c_color_mgr>(std::make_unique<test::test_colors>());
    mgr = std::make_unique<c_brush_mgr>();
    brush.set_size(20, false);
    mgr->set_current_brush(&brush, false);
    engine = services.add(std::make_unique<BrushEngine>());
    // A round tip: without one the engine's dabs are squares.
    for (int y = 0; y < disc.size; ++y)
      for (int x = 0; x < disc.size; ++x)
        disc.at(x, y) = std::hypot(x + 0.5 - 32, y + 0.5 - 32) < 32 ? 255 : 0;
    engine->set_tip_bitmap(&disc);
    pic = std::make_unique<Pic>(get_tile_mgr(), 200, 130);
    layer = pic->layers->new_layer(0);
    pic->rebuild_layer_tree();
    pic->current_layer = layer;
  }
  ~TipBrushes() override {
    pic.reset();
    services.remove<BrushEngine>();
    mgr.reset();
  }

  uint8_t alpha(int x, int y) {
    t_tile_r<64, 4> view(layer->get_tile(x / 64, y / 64));
    return view.data ? view.data[((y % 64) * 64 + x % 64) * 4 + 3] : 0;
  }
  int painted(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += alpha(x, y) != 0;
    return n;
  }
  // One paint operation of the given type; each point is one dab of radius 10.
  void dabs(int type, const std::vector<std::pair<double, double>>& points) {
    brush.params[22].value_i32 = type;
    engine->begin_paint(pic.get(), nullptr, 2);
    for (auto [x, y] : points) engine->current_type->draw_dab(engine->paper(), x, y, 10, c_rgb(0, 0, 0));
    engine->end_paint();
  }

  c_services services;
  test::temp_program_folder folder{"tipbrush"};
  c_brush brush;
  BrushBitmap disc{64};
  std::unique_ptr<c_brush_mgr> mgr;
  BrushEngine* engine = nullptr;
  std::unique_ptr<Pic> pic;
  Layer* layer = nullptr;
};

TEST_F(TipBrushes, LetterDabsPaintTheirCharacter) {
  set_brush_text_font({});
  set_brush_text_lines({"あ"});
  dabs(4, {{100, 60}});
  const int n = painted(80, 40, 120, 80);
  EXPECT_GT(n, 20);
  EXPECT_LT(n, 250);  // a character, not the 314-pixel round dab
}

TEST_F(TipBrushes, S1StampsTheFirstDabsCanvasUntilTheOperationEnds) {
  // A thin vertical line through the column the capture square starts at.
  brush.set_size(3, false);
  brush.params[22].value_i32 = 1;
  engine->begin_paint(pic.get(), nullptr, 2);
  engine->draw_straight_line(31, 0, 3, 31, 45, 3);
  engine->end_paint();
  ASSERT_NE(alpha(31, 10), 0);
  brush.set_size(20, false);

  // The first dab at (40, 20) captures columns 30 … 49, rows 10 … 29, line
  // included; the dabs of a second stroke at (100, 80) and (160, 80) stamp it:
  // the line's top end shows where a round dab leaves the corner empty.
  dabs(5, {{40, 20}, {100, 80}, {160, 80}});
  for (int cx : {100, 160}) {
    SCOPED_TRACE(cx);
    EXPECT_NE(alpha(cx - 9, 70), 0);
    EXPECT_NE(alpha(cx, 80), 0);
    EXPECT_EQ(alpha(cx + 8, 71), 0);
  }

  // The override ended with the operation: a normal dab is round again.
  dabs(1, {{100, 110}});
  EXPECT_EQ(alpha(91, 100), 0);
  EXPECT_NE(alpha(100, 110), 0);

  // A new operation captures anew: a round dab far from the line.
  dabs(5, {{150, 25}, {60, 100}});
  EXPECT_EQ(alpha(51, 90), 0);
  EXPECT_NE(alpha(60, 100), 0);
}

void throwing_kernel(kernel_row&) { throw_error("error"); }

TEST_F(TipBrushes, AnAbortedS1OperationTakesItsCaptureWithIt) {
  // The capture is lent as the tip until end paint; a failing dab of a second
  // stroke aborts the operation first, and the next operation must get the
  // ordinary round tip back.
  brush.params[22].value_i32 = 5;
  engine->begin_paint(pic.get(), nullptr, 2);
  engine->current_type->draw_dab(engine->paper(), 2, 2, 10, c_rgb(0, 0, 0));
  brush.kernel1 = throwing_kernel;
  EXPECT_THROW(
      {
        engine->stroke_begin(100, 80, 4096, 0);
        for (int i = 1; i <= 8; ++i) engine->stroke_move(100 + 5 * i, 80, 4096, 8 * i);
        engine->stroke_end(140, 80, 4096, 80);
      },
      kv_error);
  EXPECT_EQ(engine->picture(), nullptr);
  brush.bind_kernels();
  dabs(1, {{100, 80}});
  EXPECT_EQ(alpha(91, 71), 0);  // a round dab leaves the corner empty
  EXPECT_NE(alpha(100, 80), 0);
}

TEST_F(TipBrushes, S1CoversFullyWhereTheCaptureLeavesTheCanvas) {
  // A first dab at the corner: the capture square's outside part is full coverage.
  dabs(5, {{2, 2}, {100, 80}});
  EXPECT_NE(alpha(90, 70), 0);  // outside the canvas at capture time
  EXPECT_NE(alpha(91, 71), 0);
  EXPECT_EQ(alpha(109, 89), 0);  // inside, far from the first dab
}

}  // namespace
}  // namespace paint
