// Pixels into and out of layers through DIB sections, and mask grids into
// bitmaps.
#include "picture/selection/layer_transfer.h"

#include <array>

#include "base/dib/dib.h"
#include "picture_fixture.h"
#include "raster/bitmap/bitmap.h"

namespace paint {
namespace {

using LayerTransferTest = PictureTest;

// Answers null to each getter and leaves the buffer of get_pixel untouched, so a transfer working
// through the CLayer interface alone would find no tiles to use.
struct Foreign : CLayer {
  CPicture* get_picture() override { return nullptr; }
  void get_pixel(unsigned char*, int, int) override {}
  t_tile<64, 4>* get_tile(int, int) override { return nullptr; }
  t_tile<64, 4>* get_view_tile(int, int) override { return nullptr; }
};

TEST_F(LayerTransferTest, DibIntoLayerAndBack) {
  // With tiles of 64 a side, 100 by 70 needs two columns and two rows, so the copies cross tile
  // borders and end in partly used tiles.
  auto pic = new_pic(100, 70);
  Layer* layer = add_layer(*pic, "pasted");
  c_dib24 in;
  ASSERT_TRUE(in.create(100, 70));
  for (int y = 0; y < 70; y++)
    for (int x = 0; x < 100; x++) {
      unsigned char* p = in.get_ptr(x, y);
      // B, G, R order. The largest sum is 99 + 69 = 168, so no byte wraps, and swapped axes or
      // channels show up.
      p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x + y);
    }
  paste_dib24_into_layer(get_tile_mgr(), layer, 0, 0, 100, 70, in, 0, 0);
  unsigned char px[4];
  layer->get_pixel(px, 99, 69);
  // get_pixel answers R, G, B, A while the DIB holds B, G, R: 168 is x + y, 69 is y, 99 is x.
  // Alpha becomes 255 because 24-bit pixels carry none.
  EXPECT_EQ((std::array<int, 4>{px[0], px[1], px[2], px[3]}),
            (std::array<int, 4>{168, 69, 99, 255}));

  c_dib32b out;
  ASSERT_TRUE(out.create(100, 70));
  layer_to_dib32(get_tile_mgr(), layer, out, 0, 0, 100, 70, 0, 0);
  int differ = 0;
  for (int y = 0; y < 70; y++)
    for (int x = 0; x < 100; x++) {
      const unsigned char* a = in.get_ptr(x, y);
      const unsigned char* b = out.get_ptr(x, y);
      differ += a[0] != b[0] || a[1] != b[1] || a[2] != b[2] || b[3] != 255;
    }
  EXPECT_EQ(differ, 0);

  // A CLayer that is no Layer takes and gives nothing.
  Foreign foreign;
  paste_dib24_into_layer(get_tile_mgr(), &foreign, 0, 0, 100, 70, in, 0, 0);
  // The copy above left blue 5 here, so a 3 that survives rules out both a copy and a clear.
  out.get_ptr(5, 5)[0] = 3;
  layer_to_dib32(get_tile_mgr(), &foreign, out, 0, 0, 100, 70, 0, 0);
  EXPECT_EQ(out.get_ptr(5, 5)[0], 3);
}

TEST_F(LayerTransferTest, EightBitDibIsGrey) {
  auto pic = new_pic(10, 10);
  Layer* layer = add_layer(*pic, "grey");
  // An 8-bit image as a view over our own header and pixels.
  struct {
    BITMAPINFOHEADER header;
    // The palette stays all zero, yet the pixel read below is 100: the byte itself is taken as
    // grey, without a palette lookup.
    RGBQUAD palette[256];
  } info = {};
  info.header.biSize = 40;
  info.header.biWidth = 4;
  info.header.biHeight = 1;
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  unsigned char bits[4] = {0, 50, 100, 200};
  c_dib8b_base dib;
  dib.attach(reinterpret_cast<BITMAPINFO*>(&info), bits);
  paste_dib8_into_layer(get_tile_mgr(), layer, 3, 3, 4, 1, dib, 0, 0);
  unsigned char px[4];
  layer->get_pixel(px, 5, 3);
  EXPECT_EQ((std::array<int, 4>{px[0], px[1], px[2], px[3]}),
            (std::array<int, 4>{100, 100, 100, 255}));
}

TEST_F(LayerTransferTest, MaskGridToBitmap) {
  auto pic = new_pic(100, 70);
  Layer* layer = add_layer(*pic, "masked");
  put_mask_value(layer, 70, 5, 9);  // tile (1, 0) gets a block filled with 255
  c_bitmap<unsigned char> bitmap(90, 70);
  bitmap.fill_rect(0, 0, 90, 70, 77);
  mask_grid_to_bitmap(pic.get(), layer->mask->tiles, &bitmap, 33);
  EXPECT_EQ(bitmap.at(0, 0), 33);  // tile without pixels: the fill
  EXPECT_EQ(bitmap.at(63, 69), 33);
  EXPECT_EQ(bitmap.at(70, 5), 9);
  EXPECT_EQ(bitmap.at(89, 63), 255);  // cut at the bitmap's edge
  // Row 69 lies in the second tile row, where no block was allocated, unlike row 63 just above the
  // border.
  EXPECT_EQ(bitmap.at(89, 69), 33);
  mask_grid_to_bitmap(nullptr, layer->mask->tiles, &bitmap, 0);
  mask_grid_to_bitmap(pic.get(), nullptr, &bitmap, 0);
  mask_grid_to_bitmap(pic.get(), layer->mask->tiles, nullptr, 0);
  EXPECT_EQ(bitmap.at(0, 0), 33);
}

}  // namespace
}  // namespace paint
