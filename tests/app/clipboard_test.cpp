// Copy, cut and paste through the clipboard, offscreen: the program's own clip
// comes back whole while the clipboard is the program's; images other
// programs put there paste by their depth and layout; blocks that lie about
// their layout paste nothing and report no size.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "../support/foreign_dib.h"
#include "../support/test_util.h"
#include "app/main_form.h"
#include "app/paint_app.h"
#include "base/dib/dib.h"
#include "base/services.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/selection/layer_transfer.h"
#include "picture/pic.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/gdi.h"
#include "platform/gui/vcl/clipboard.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "platform/gui/vcl/forms.h"
#include "picture/image_object.h"
#include "raster/tiles/services.h"

namespace {

using namespace paint;
using bgra = std::array<int, 4>;
using kvtest::clipboard_dib;
using kvtest::dib_block;
using kvtest::put_foreign_dib;

// Drives the application through its main form, with a picture of 8 by 6 pixels whose single layer
// starts without pixels.
class ClipboardTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Application->Initialize(); }
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    // Answers each message box with OK, so a test never stops to wait for a user.
    test_hooks().message_box = [](const message_box_call&) { return IDOK; };
    // The tile manager must be there before the form and the picture, which takes its tiles from
    // it.
    add_raster_services(services);
    form = std::make_unique<TMainForm>(nullptr, services);
    form->AfterConstruction();  // the application is made here
    app = get_app();
    ASSERT_NE(app, nullptr);
    pic = std::make_unique<Pic>(get_tile_mgr(), 8, 6);
    base = pic->layers->new_layer(0);
    pic->rebuild_layer_tree();
    pic->current_layer = base;
  }
  void TearDown() override {
    // The picture goes before the form, and the services, which the form was given by reference,
    // outlast both as fixture members.
    pic.reset();
    form.reset();
  }

  // B, G, R, A of the layer's pixel.
  static bgra pixel(Layer* layer, int x, int y) {
    unsigned char p[4];
    layer->get_pixel(p, x, y);
    // get_pixel delivers R, G, B, A. Swapping the first and third bytes gives the order a DIB
    // uses, so expected values can be written as the bytes on the clipboard.
    return {p[2], p[1], p[0], p[3]};
  }
  // Paints the layer's pixel (x, y) through a one-pixel 32-bit DIB.
  void paint_pixel(Layer* layer, int x, int y, bgra c) {
    // A 40-byte header with no colour table, so the pixel's four bytes begin right at offset 40.
    std::vector<uint8_t> block = dib_block(40, 1, 1, 32, 0, 0, {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(c[3])});
    c_dib32b_base view;
    view.attach(reinterpret_cast<BITMAPINFO*>(block.data()), block.data() + 40);
    paste_dib32_into_layer(get_tile_mgr(), layer, x, y, 1, 1, view, 0, 0, true);
    // The paste changes the layer only; the picture's tiles have to be brought up to date
    // separately.
    pic->refresh_layer_tiles(layer);
  }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
  c_services services;
  std::unique_ptr<TMainForm> form;
  c_paint_app* app = nullptr;
  std::unique_ptr<Pic> pic;
  Layer* base = nullptr;
};

TEST_F(ClipboardTest, APasteAfterACopyTakesTheProgramsOwnClip) {
  // Two pixels at opposite corners of a box from (2, 1) to (4, 3), which is 4 - 2 + 1 = 3 wide and
  // 3 high. Each 24-bit row takes 9 bytes, padded to 12.
  paint_pixel(base, 2, 1, {10, 20, 30, 128});
  paint_pixel(base, 4, 3, {40, 50, 60, 255});
  pic->select_all();

  app->copy(pic.get());
  ASSERT_NE(app->clip_object, nullptr);
  // Owning the clipboard is what lets a later paste tell the program's own clip from a foreign
  // image.
  EXPECT_EQ(GetClipboardOwner(), form->Handle());
  // Other programs get the box of the opaque pixels, laid over white.
  std::vector<uint8_t> out = clipboard_dib();
  ASSERT_GE(out.size(), 40u + 2 * 12);
  BITMAPINFOHEADER h;
  std::memcpy(&h, out.data(), 40);
  EXPECT_EQ(h.biWidth, 3);
  EXPECT_EQ(h.biHeight, 3);
  EXPECT_EQ(h.biBitCount, 24);
  int w, ht;
  get_clipboard_image_size(w, ht);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(ht, 3);

  // Alpha is not asked for here, yet 128 comes back at (2, 1), because the program's own clip is
  // used and the clipboard image is not read. The pixels also return to their old positions.
  Layer* pasted = app->paste(pic.get(), false);
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pic->get_current_layer(), pasted);
  EXPECT_EQ(pic->index_of_layer(pasted), 1);
  EXPECT_EQ(pixel(pasted, 2, 1), (bgra{10, 20, 30, 128})) << "the clip's own alpha, not the 24-bit image";
  EXPECT_EQ(pixel(pasted, 4, 3), (bgra{40, 50, 60, 255}));

  // With alpha: 32 bits, the alpha kept.
  pic->set_current_layer(base);
  app->copy_with_alpha(pic.get());
  out = clipboard_dib();
  std::memcpy(&h, out.data(), 40);
  EXPECT_EQ(h.biBitCount, 32);
  // The top-left opaque pixel (2, 1) is the first pixel of the last row.
  const size_t top_row = 40 + size_t(2) * 12;
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + long(top_row), out.begin() + long(top_row) + 4),
            (std::vector<uint8_t>{10, 20, 30, 128}));

  // Cut clears the selected pixels with undo and keeps them in the clip.
  app->cut(pic.get());
  EXPECT_EQ(pixel(base, 4, 3)[3], 0);
  EXPECT_NE(app->clip_object, nullptr);

  // Once another program owns the clipboard the clip is ignored.
  put_foreign_dib(dib_block(40, 1, 1, 24, 0, 0, {1, 2, 3, 0}));
  Layer* foreign = app->paste(pic.get(), false);
  ASSERT_NE(foreign, nullptr);
  EXPECT_EQ(pixel(foreign, 0, 0), (bgra{1, 2, 3, 255}));
  // The old clip had an opaque pixel here, so an empty one proves that the foreign image alone was
  // pasted.
  EXPECT_EQ(pixel(foreign, 4, 3)[3], 0);
}

TEST_F(ClipboardTest, AnEmptySelectionCopiesNothing) {
  // Puts an image there first, so the check below shows that copying nothing still empties the
  // clipboard.
  put_foreign_dib(dib_block(40, 1, 1, 24, 0, 0, {1, 2, 3, 0}));
  pic->select_all();  // over a layer with no pixels
  app->copy(pic.get());
  EXPECT_FALSE(clipboard_has_image()) << "emptied, nothing put";
  EXPECT_FALSE(app->render_clip_dib24());
  // Rendering must report failure both with whatever the empty copy left behind and with no clip
  // object at all.
  app->clip_object.reset();
  EXPECT_FALSE(app->render_clip_dib32());
  app->copy(nullptr);
  EXPECT_EQ(app->paste(nullptr, true), nullptr);
}

TEST_F(ClipboardTest, ImagesOfOtherProgramsPasteByTheirLayout) {
  // Two rows of two pixels; rows padded to 4 bytes.
  const std::vector<uint8_t> rgb_bottom_up = {
      // bottom row (y 1): blue, white
      255, 0, 0, 255, 255, 255, 0, 0,
      // top row (y 0): red, green
      0, 0, 255, 0, 255, 0, 0, 0};
  // Two 32-bit pixels fill 8 bytes, so these rows need no padding. The fourth bytes are the
  // alphas: blue 64, white 255, red 128, green 0.
  const std::vector<uint8_t> argb_bottom_up = {255, 0, 0, 64, 255, 255, 255, 255, 0, 0, 255, 128, 0, 255, 0, 0};
  // The same picture with its two 8-byte rows exchanged, to go with the negative height that marks
  // a top-down image.
  std::vector<uint8_t> argb_top_down(argb_bottom_up.begin() + 8, argb_bottom_up.end());
  argb_top_down.insert(argb_top_down.end(), argb_bottom_up.begin(), argb_bottom_up.begin() + 8);
  // Three little-endian masks of four bytes: 0x00FF0000 for red, 0x0000FF00 for green and
  // 0x000000FF for blue. Compression 3 puts them between a 40-byte header and the pixels. A
  // 124-byte header has its own mask fields, so in that case the pixels follow it directly.
  std::vector<uint8_t> masks = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0};
  std::vector<uint8_t> with_masks = masks;
  with_masks.insert(with_masks.end(), argb_bottom_up.begin(), argb_bottom_up.end());
  // 16 colours: entry i is (i, 2i, 3i); the pixels name entries 1, 2 / 15, 0.
  std::vector<uint8_t> table;
  for (int i = 0; i < 16; i++) table.insert(table.end(), {uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), 0});
  std::vector<uint8_t> indexed = table;
  // One byte per pixel, so each row is two indices and two bytes of padding, the bottom row first.
  // The top-left pixel names entry 1 and becomes (1, 2, 3), opaque because a table colour has no
  // alpha.
  indexed.insert(indexed.end(), {15, 0, 0, 0, 1, 2, 0, 0});
  std::vector<uint8_t> v5_header_rest(124 - 40, 0);
  std::vector<uint8_t> v5 = argb_bottom_up;

  const bgra red{0, 0, 255, 255}, green{0, 255, 0, 255}, blue{255, 0, 0, 255}, white{255, 255, 255, 255};
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
    // Passed on to paste. With false the fourth byte is ignored and all four pixels come out
    // opaque, even green with its stored 0.
    bool alpha;
    std::array<bgra, 4> expected;  // (0, 0), (1, 0), (0, 1), (1, 1)
  } cases[] = {
      {"24-bit", dib_block(40, 2, 2, 24, 0, 0, rgb_bottom_up), true, {red, green, blue, white}},
      {"32-bit with alpha", dib_block(40, 2, 2, 32, 0, 0, argb_bottom_up), true,
       {bgra{0, 0, 255, 128}, bgra{0, 255, 0, 0}, bgra{255, 0, 0, 64}, white}},
      {"32-bit opaque", dib_block(40, 2, 2, 32, 0, 0, argb_bottom_up), false, {red, green, blue, white}},
      {"32-bit top-down", dib_block(40, 2, -2, 32, 0, 0, argb_top_down), true,
       {bgra{0, 0, 255, 128}, bgra{0, 255, 0, 0}, bgra{255, 0, 0, 64}, white}},
      {"32-bit bit fields", dib_block(40, 2, 2, 32, 3, 0, with_masks), true,
       {bgra{0, 0, 255, 128}, bgra{0, 255, 0, 0}, bgra{255, 0, 0, 64}, white}},
      {"124-byte header", dib_block(124, 2, 2, 32, 3, 0, v5), true,
       {bgra{0, 0, 255, 128}, bgra{0, 255, 0, 0}, bgra{255, 0, 0, 64}, white}},
      {"8-bit, 16 colours", dib_block(40, 2, 2, 8, 0, 16, indexed), true,
       {bgra{1, 2, 3, 255}, bgra{2, 4, 6, 255}, bgra{15, 30, 45, 255}, bgra{0, 0, 0, 255}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_foreign_dib(c.block);
    int w, h;
    get_clipboard_image_size(w, h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    // Every paste makes its layer current and goes directly above the current one. Starting from
    // the base each time keeps the expected index at base + 1.
    pic->set_current_layer(base);
    Layer* layer = app->paste(pic.get(), c.alpha);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(pic->get_current_layer(), layer);
    EXPECT_EQ(pic->index_of_layer(layer), pic->index_of_layer(base) + 1);
    EXPECT_EQ(pixel(layer, 0, 0), c.expected[0]);
    EXPECT_EQ(pixel(layer, 1, 0), c.expected[1]);
    EXPECT_EQ(pixel(layer, 0, 1), c.expected[2]);
    EXPECT_EQ(pixel(layer, 1, 1), c.expected[3]);
  }
}

TEST_F(ClipboardTest, APngOfAnotherProgramPastesWithItsAlpha) {
  // This format does not premultiply, so the blue pixel's colour stays at 255 beside its alpha of
  // 100.
  QImage image(2, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(255, 0, 0, 255));
  image.setPixel(1, 0, qRgba(0, 0, 255, 100));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  auto* data = new QMimeData;
  data->setData("image/png", png);
  // The clipboard takes ownership of the mime data, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(data);

  EXPECT_TRUE(clipboard_has_image());
  Layer* layer = app->paste(pic.get(), true);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(pixel(layer, 0, 0), (bgra{0, 0, 255, 255}));
  EXPECT_EQ(pixel(layer, 1, 0), (bgra{255, 0, 0, 100}));
}

TEST_F(ClipboardTest, BlocksThatLiePasteNothing) {
  const std::vector<uint8_t> row(16, 7);
  std::vector<uint8_t> truncated = dib_block(40, 4, 4, 24, 0, 0, row);  // rows for 1 of 4
  std::vector<uint8_t> short_header = dib_block(40, 1, 1, 24, 0, 0, {});
  // Cut inside the 40-byte header, so not even the fields that describe the image are complete.
  short_header.resize(30);
  // Some blocks carry enough bytes, so the header value alone must be refused: 257 colours come
  // with 257 * 4 + 4 = 1032 bytes, and a width of 100000 with all its 300000. In others the data
  // falls short: an 8-bit image with a colour count of 0 means 256 entries, or 1024 bytes, and
  // just 64 are there. The most negative height has no positive counterpart in 32 bits.
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
  } cases[] = {
      {"JPEG compression", dib_block(40, 1, 1, 24, 4, 0, {1, 2, 3, 0})},
      {"run-length compression", dib_block(40, 1, 1, 8, 1, 0, std::vector<uint8_t>(1028, 0))},
      {"rows cut short", truncated},
      {"a header cut short", short_header},
      {"an unknown header size", dib_block(64, 1, 1, 24, 0, 0, std::vector<uint8_t>(4, 0))},
      {"a billion colours", dib_block(40, 1, 1, 8, 0, 1000000000, std::vector<uint8_t>(1028, 0))},
      {"257 colours", dib_block(40, 1, 1, 24, 0, 257, std::vector<uint8_t>(1032, 0))},
      {"a table past the end", dib_block(40, 1, 1, 8, 0, 0, std::vector<uint8_t>(64, 0))},
      {"100000 x 1", dib_block(40, 100000, 1, 24, 0, 0, std::vector<uint8_t>(300000, 0))},
      {"a zero height", dib_block(40, 1, 0, 24, 0, 0, {})},
      {"the most negative height", dib_block(40, 1, INT32_MIN, 24, 0, 0, std::vector<uint8_t>(64, 0))},
      {"rows past 4 GiB", dib_block(40, 30000, 30000, 32, 0, 0, std::vector<uint8_t>(64, 0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_foreign_dib(c.block);
    const int layers = pic->get_layer_count();
    EXPECT_EQ(app->paste(pic.get(), true), nullptr);
    EXPECT_EQ(pic->get_layer_count(), layers);
    // Starting from -1 shows that a refused block writes zeros and does not merely leave the
    // arguments alone.
    int w = -1, h = -1;
    get_clipboard_image_size(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
  }
  // A readable image but no current layer.
  put_foreign_dib(dib_block(40, 1, 1, 24, 0, 0, {1, 2, 3, 0}));
  pic->current_layer = nullptr;
  EXPECT_EQ(app->paste(pic.get(), true), nullptr);
}

}  // namespace
