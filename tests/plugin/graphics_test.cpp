// The plug-in's drawing facade and backend, drawn into memory and into a
// window: geometry by the pixels it touches (antialiased edges differ from
// other backends, so no exact edge values), clip layers, origins, bitmaps and
// their cache, text layout rules and the discarded-target path.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "../platform/gui/gui_test_util.h"
#include "../support/test_util.h"
#include "platform/core/test_hooks.h"
#include "plugin/graphics/d2d_graphics.h"
#include "plugin/graphics/hsv_bytes.h"
#include "plugin/graphics/l_graphics.h"
#include "plugin/graphics/l_graphics_style.h"
#include "support/source_tree.h"

namespace kvplus {
namespace {

namespace draw2d = paint::draw2d;

constexpr LColor black{0, 0, 0, 1};
constexpr LColor red{1, 0, 0, 1};
constexpr LColor white{1, 1, 1, 1};

// Pixels read back are 0xAARRGGBB, so alpha sits in the top byte.
unsigned alpha(uint32_t argb) { return argb >> 24; }
unsigned red_of(uint32_t argb) { return (argb >> 16) & 255; }
unsigned green_of(uint32_t argb) { return (argb >> 8) & 255; }

// A memory backend of w × h inside one open frame; frame() ends it.
class GraphicsTest : public kvtest::gui_fixture {
protected:
  // Creates the target and begins the frame by hand instead of through paint(), so that a test can
  // look at the backend's state between drawing calls. The clip and origin of g stay as
  // constructed unless the test sets them.
  void open(int w, int h) {
    backend = std::make_shared<D2dMemoryGraphics>(w, h);
    g = std::make_unique<LGraphics>(backend);
    ASSERT_EQ(backend->create_target(), result_ok);
    backend->target->begin_draw();
  }
  // Has to come before a test reads px(), since drawing is complete only once end_draw() has
  // succeeded.
  void close() { ASSERT_TRUE(backend->target->end_draw()); }
  uint32_t px(int x, int y) const { return backend->pixel(x, y); }
  // Whether any pixel of the column range [x0, x1) of rows [y0, y1) is drawn.
  bool any_drawn(int x0, int x1, int y0, int y1) const {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (alpha(px(x, y))) return true;
    return false;
  }

  // Shared with g, so a test can reach the target, the text format and the clip layers behind the
  // facade.
  std::shared_ptr<D2dMemoryGraphics> backend;
  std::unique_ptr<LGraphics> g;
};

TEST_F(GraphicsTest, RectangleOutlineRunsThroughPixelCentres) {
  open(20, 20);
  g->draw_rect({0, 0, 10, 10}, black);
  close();
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    // The 1.0-wide stroke from (0.5, 0.5) to (9.5, 9.5) covers the outer ring
    // (corners may be antialiased).
    EXPECT_GE(alpha(px(i, 0)), 128u);
    EXPECT_GE(alpha(px(i, 9)), 128u);
    EXPECT_GE(alpha(px(0, i)), 128u);
    EXPECT_GE(alpha(px(9, i)), 128u);
    EXPECT_EQ(alpha(px(10, i)), 0u);
    EXPECT_EQ(alpha(px(i, 10)), 0u);
  }
  // Ranges are half-open: this is pixels 1 to 8 both ways, the inside of the ring, which an
  // outline must leave empty.
  EXPECT_FALSE(any_drawn(1, 9, 1, 9));
}

TEST_F(GraphicsTest, ClipLayersNarrowAndRestore) {
  open(20, 20);
  backend->push_clip_layer(2, 2, 4, 4);
  backend->push_clip_layer(4, 0, 10, 10);  // nested: the overlap (4, 2)-(6, 6)
  g->fill_rect({0, 0, 10, 10}, red);
  backend->pop_clip_layer();
  g->fill_rect({0, 10, 1, 1}, red);  // outside the outer clip: dropped
  backend->pop_clip_layer();
  g->fill_rect({12, 12, 2, 2}, red);  // clip restored
  close();
  EXPECT_TRUE(any_drawn(4, 6, 2, 6));
  EXPECT_FALSE(any_drawn(0, 4, 0, 10));
  EXPECT_FALSE(any_drawn(6, 12, 0, 10));
  // Only this check covers the single pixel filled at (0, 10) while the outer clip was still in
  // force; the two before it stop at row 9.
  EXPECT_FALSE(any_drawn(0, 20, 6, 12));
  EXPECT_EQ(px(12, 12), 0xFFFF0000u);
  EXPECT_EQ(px(13, 13), 0xFFFF0000u);
}

TEST_F(GraphicsTest, EveryPrimitiveAddsTheOrigin) {
  open(40, 40);
  g->origin_x = 20;
  g->origin_y = 10;
  g->fill_rect({0, 0, 2, 2}, red);
  g->draw_rect({0, 5, 4, 4}, black);
  // With the origin added, y is 25.5, the middle of row 25. The stroke therefore covers that row
  // fully and leaves rows 24 and 26 untouched, as checked below.
  g->draw_line(1, 0, 15.5f, 6, 15.5f, black);
  // The centre moves to (30, 35). A stroke of width 1 on radius 4 runs from x 33.5 to 34.5,
  // sharing its coverage between pixels 33 and 34, hence the sum in the check.
  g->draw_ellipse(10, 25, 4, 4, 1, black);
  close();
  EXPECT_EQ(px(20, 10), 0xFFFF0000u);
  EXPECT_EQ(px(21, 11), 0xFFFF0000u);
  EXPECT_EQ(alpha(px(22, 10)), 0u);
  EXPECT_GE(alpha(px(20, 15)), 128u);                // the outline's corner
  EXPECT_EQ(alpha(px(20, 25)), 255u);                // the line's row at y 25
  EXPECT_EQ(alpha(px(25, 25)), 255u);
  EXPECT_EQ(alpha(px(20, 24)) + alpha(px(20, 26)), 0u);
  EXPECT_GT(alpha(px(33, 35)) + alpha(px(34, 35)), 0u);  // the ellipse's right edge at x 34
  EXPECT_EQ(alpha(px(30, 35)), 0u);                      // and its empty centre
  // Nothing may appear where the shapes would be without the origin.
  EXPECT_FALSE(any_drawn(0, 20, 0, 10));
}

TEST_F(GraphicsTest, BitmapsRoundTripPremultipliedAndBlendByOpacity) {
  open(8, 8);
  std::shared_ptr<LBitmap> b = g->create_bitmap(2, 1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->size(), (LSize{2, 1}));
  const unsigned char rgba[] = {100, 50, 25, 128, 255, 0, 0, 255, 9, 9, 9, 9};  // pitch 12: one spare pixel
  b->copy_pixels({2, 1, 12, rgba});
  // The channels are reordered from RGBA to ARGB but not scaled: 100, 50, 25 come back as 0x64,
  // 0x32, 0x19 beside alpha 0x80. The caller must therefore supply colours already multiplied by
  // alpha.
  EXPECT_EQ(b->bitmap->bitmap->pixel(0, 0), 0x80643219u);
  EXPECT_EQ(b->bitmap->bitmap->pixel(1, 0), 0xFFFF0000u);

  std::shared_ptr<LBitmap> solid = g->create_bitmap(1, 1);
  const unsigned char opaque_red[] = {255, 0, 0, 255};
  solid->copy_pixels({1, 1, 4, opaque_red});
  g->fill_rect({0, 0, 8, 8}, white);
  g->draw_bitmap(0.3f, solid, {0, 0, 4, 4});
  g->draw_bitmap(1.0f, nullptr, {4, 4, 4, 4});  // nothing for an empty handle
  close();
  const uint32_t blended = px(2, 2);
  // Red over white keeps full red, since 0.3 and 0.7 of 255 add up to 255 again; only green and
  // blue fall.
  EXPECT_EQ(red_of(blended), 255u);
  EXPECT_NEAR(green_of(blended), 179, 3);  // 255 × 0.7
  EXPECT_EQ(px(6, 6), 0xFFFFFFFFu);

  LBitmap inert(nullptr, 0);
  EXPECT_EQ(inert.size(), (LSize{0, 0}));
  inert.copy_pixels({1, 1, 4, opaque_red});  // harmless
}

TEST_F(GraphicsTest, WithoutATargetNothingIsMadeAndWithoutABackendDrawingThrows) {
  // No create_target() call and no frame: filling does nothing, and both ways to get a bitmap
  // return an empty handle.
  auto idle = std::make_shared<D2dMemoryGraphics>(4, 4);
  LGraphics no_target(idle);
  no_target.fill_rect({0, 0, 1, 1}, red);
  EXPECT_EQ(no_target.create_bitmap(2, 2), nullptr);
  EXPECT_EQ(no_target.load_bitmap(kvtest::source_dir() + "/resources/brush_bitmap/star.png"), nullptr);

  LGraphics no_backend(nullptr);
  // Caught by hand rather than with EXPECT_THROW because the message is checked as well.
  try {
    no_backend.fill_rect({0, 0, 1, 1}, red);
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "no_impl");
  }
}

// Icon files: one bitmap per path while held, read again once let go.
class BitmapCacheTest : public GraphicsTest {
protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    // The frame stays open for the whole test, as load_bitmap() returns nothing without a target.
    open(4, 4);
  }
  void TearDown() override {
    // The frame must end before the base class tears down what it set up.
    close();
    GraphicsTest::TearDown();
  }
  // Writes an opaque image of one colour, which reads back as 0xFF0080FF. Reusing a name
  // overwrites the file, which the cache test relies on.
  std::string png(const std::string& name, int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(0, 128, 255, 255));
    const std::string path = dir.file(name);
    image.save(QString::fromStdString(path), "PNG");
    return path;
  }
  kvtest::temp_dir dir;
};

TEST_F(BitmapCacheTest, OnePathOneBitmapWhileHeld) {
  const std::string path = png("icon.png", 3, 2);
  std::shared_ptr<LBitmap> first = g->load_bitmap(path);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->size(), (LSize{3, 2}));
  EXPECT_EQ(first->bitmap->bitmap->pixel(0, 0), 0xFF0080FFu);
  EXPECT_EQ(g->load_bitmap(path), first);

  // Drops the last handle to the 3 × 2 bitmap. While it was held, the same path would have kept
  // returning it whatever the file contained.
  first.reset();
  png("icon.png", 5, 5);  // read again: the new file shows
  std::shared_ptr<LBitmap> second = g->load_bitmap(path);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->size(), (LSize{5, 5}));
}

TEST_F(BitmapCacheTest, MissingFileIsEmptyAndDamagedFileThrows) {
  EXPECT_EQ(g->load_bitmap(dir.file("none.png")), nullptr);
  // The empty handle can go straight into draw_bitmap(), so callers need no check for a missing
  // file.
  g->draw_bitmap(1.0f, g->load_bitmap(dir.file("none.png")), {0, 0, 4, 4});

  const std::string good = png("good.png", 2, 2);
  // Held across the failing loads below, so that the last check can show its cache entry survived
  // them.
  std::shared_ptr<LBitmap> held = g->load_bitmap(good);
  const std::string bytes = kvtest::read_file(good);
  // Each content exists as a file but cannot be decoded, unlike the missing file above. The BMP
  // case passes its length of 6 explicitly, because its zero bytes would otherwise end the string
  // early.
  struct broken {
    const char* name;
    std::string content;
  } cases[] = {{"garbage.png", "this is no image"}, {"cut.png", bytes.substr(0, bytes.size() / 2)},
               {"cut.bmp", std::string("BM\x40\0\0\0", 6)}};
  for (const broken& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::write_file(dir.file(c.name), c.content);
    // Counted just before the load: one that throws must not leave an entry behind for its path.
    const size_t entries = g->bitmap_cache.size();
    EXPECT_THROW(g->load_bitmap(dir.file(c.name)), std::exception);
    EXPECT_EQ(g->bitmap_cache.size(), entries);
  }
  EXPECT_EQ(g->load_bitmap(good), held);
}

TEST_F(GraphicsTest, TextAlignmentStaysOnTheSharedFormatAndMeasuresTrailingBlanks) {
  open(120, 40);
  g->draw_text(2, "x", {0, 0, 50, 20}, black);
  ASSERT_NE(backend->text_format, nullptr);
  // The alignment remains set on the one shared format after drawing, so each draw_text() has to
  // set its own. Code 2 gives trailing; 5 gives centre, like the demo's 1.
  EXPECT_EQ(backend->text_format->format->get_text_alignment(), draw2d::text_alignment::trailing);
  g->draw_text(5, "x", {0, 0, 50, 20}, black);
  EXPECT_EQ(backend->text_format->format->get_text_alignment(), draw2d::text_alignment::center);

  // The box is far larger than the text, so the sizes come from the text alone.
  const LSize a = g->measure_text("a", 1000, 100);
  const LSize a_blank = g->measure_text("a ", 1000, 100);
  EXPECT_GT(a.width, 0);
  EXPECT_GT(a_blank.width, a.width);
  EXPECT_GT(a.height, 0);

  // Not wrapped, not clipped: a long text in a narrow box still spills out of it.
  g->draw_text(0, "a long text that does not fit", {0, 20, 10, 20}, black);
  close();
  // The box ends at x 10, so anything from x 30 on has spilled out. The two earlier texts were
  // laid out in rows 0 to 19 and are not counted.
  EXPECT_TRUE(any_drawn(30, 120, 20, 40));
}

TEST_F(GraphicsTest, CheckBoxBoxAtFourAndCaptionFromHeightPlusFour) {
  open(120, 20);
  LGraphicsStyle style(g.get());
  style.draw_check_box(120, 20, "WWW", true);
  close();
  EXPECT_GE(alpha(px(4, 4)), 128u);                      // the outline of (4, 4, 12, 12)
  EXPECT_GE(alpha(px(15, 15)), 128u);
  EXPECT_GE(alpha(px(10, 4)), 220u);
  EXPECT_EQ(alpha(px(3, 4)) + alpha(px(16, 16)), 0u);    // and nothing outside it
  // The target starts transparent, so the fill's opacity shows up directly as alpha: 255 × 0.7 =
  // 178.5. Pixel (5, 5) lies inside the outline and clear of the tick.
  EXPECT_NEAR(alpha(px(5, 5)), 178, 3);                  // the white fill at 0.7
  EXPECT_GE(alpha(px(10, 10)), 240u);                    // the tick at (7, 7, 6, 6)
  EXPECT_FALSE(any_drawn(17, 24, 0, 20));                // the caption starts at 24
  EXPECT_TRUE(any_drawn(24, 60, 0, 20));
}

// In sv the low byte is the saturation and the next one the value: 0x8000 is s 0, v 128. Bits
// 16-23 do not count, as the 0x12 row shows. For hue 359, blue is 255 × 1/60 = 4.25, cut to 4.
TEST(HsvBytes, Table) {
  struct row {
    int hue;
    uint32_t sv;
    uint8_t r, g, b;
  } rows[] = {
      {0, 0xFFFF, 255, 0, 0},     {120, 0xFFFF, 0, 255, 0},     {240, 0xFFFF, 0, 0, 255},
      {0, 0x8000, 128, 128, 128}, {200, 0x8000, 128, 128, 128},  // s 0: the grey of v
      {60, 0xFFFF, 254, 255, 0},  {359, 0x12FFFF, 255, 0, 4},
      {360, 0xAB00FFFF, 0xAB, 0xAB, 0xAB},  // sector 6: bits 24-31
      {30, 0x8080, 128, 96, 63},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.hue);
    // Starts with values that no row expects, so a call that writes nothing fails. The next check
    // compares pointers: the function returns the buffer it was given.
    uint8_t out[3] = {1, 2, 3};
    EXPECT_EQ(hsv_to_rgb_bytes(out, r.hue, r.sv), out);
    EXPECT_EQ(out[0], r.r);
    EXPECT_EQ(out[1], r.g);
    EXPECT_EQ(out[2], r.b);
  }
}

TEST_F(GraphicsTest, FailedFrameDiscardsTheTargetAndTheNextPaintDrawsAll) {
  // Uses its own backend without open(), because paint() itself creates the target and begins and
  // ends the frame.
  auto b = std::make_shared<D2dMemoryGraphics>(10, 10);
  LGraphics graphics(b);
  graphics.clip = {0, 0, 10, 10};
  int painted = 0;
  auto root = [&] {
    ++painted;
    graphics.fill_rect({0, 0, 10, 10}, red);
  };
  paint::scoped_test_hooks hooks;
  // Makes just the next frame fail. The root function still runs in it, which is why the count
  // ends at 2.
  paint::test_hooks().failing_frames = 1;
  EXPECT_EQ(b->paint(root), result_recreate_target);
  EXPECT_EQ(b->target, nullptr);
  // The brush goes with the target it was made for; the next paint() has to make both again.
  EXPECT_EQ(b->brush, nullptr);
  EXPECT_EQ(b->paint(root), result_ok);
  EXPECT_EQ(painted, 2);
  EXPECT_EQ(b->pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(b->pixel(9, 9), 0xFFFF0000u);
}

TEST_F(GraphicsTest, RootPaintStartsAtTheOriginInsideTheRootClip) {
  auto b = std::make_shared<D2dMemoryGraphics>(10, 10);
  LGraphics graphics(b);
  graphics.clip = {0, 0, 5, 10};
  graphics.origin_x = 3;  // left over from an earlier pass
  // Were the leftover origin kept, the fill would start at x 3 and pixel (0, 0) would stay empty.
  // The clip ends at x 5, so pixel 4 is the last one drawn.
  EXPECT_EQ(b->paint([&] { graphics.fill_rect({0, 0, 10, 10}, red); }), result_ok);
  EXPECT_EQ(b->pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(b->pixel(4, 9), 0xFFFF0000u);
  EXPECT_EQ(b->pixel(5, 0), 0u);
}

TEST_F(GraphicsTest, WindowTargetDrawsOnTheWindowSurface) {
  HWND window = top(10, 10, 60, 40);
  paint::pump_messages();
  auto b = std::make_shared<D2dHwndGraphics>(window);
  LGraphics graphics(b);
  graphics.clip = {0, 0, 60, 40};
  EXPECT_EQ(b->paint([&] { graphics.fill_rect({10, 10, 20, 10}, red); }), result_ok);
  // Coordinates are relative to the window, not the screen: (15, 15) lies in the filled area from
  // (10, 10) to (30, 20), and (5, 5) outside it.
  EXPECT_EQ(b->target->pixel(15, 15), 0xFFFF0000u);
  EXPECT_EQ(b->target->pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);  // the window's white

  DestroyWindow(window);
  // The old target is let go first, so that create_target() has to make a new one, which fails
  // once the window is gone.
  b->discard_target();
  EXPECT_EQ(b->create_target(), result_fail);
}

}  // namespace
}  // namespace kvplus
