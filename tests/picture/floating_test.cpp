// Image objects laid over layer tiles, and the reduced copies of the
// flattened image.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "base/services.h"
#include "picture/pic.h"
#include "picture/pic_tiles_info.h"
#include "platform/core/errors.h"
#include "picture/dib_cache.h"
#include "picture/image_object.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_paste.h"
#include "raster/tiles/tile_view.h"

namespace paint {
namespace {

struct FloatingTest : ::testing::Test {
  c_services services;
  FloatingTest() { add_raster_services(services); }

  // An opaque object tile whose pixel (u, v) is (u, v, tag, 255).
  static void fill_object_tile(ImageObject& o, int c, int r, uint8_t tag) {
    ensure_tile(*o.tiles, c, r);
    uint8_t* p = o.tiles->tile_at(c, r)->data;
    for (int v = 0; v < 64; ++v)
      for (int u = 0; u < 64; ++u) {
        uint8_t* q = p + (v * 64 + u) * 4;
        q[0] = uint8_t(u), q[1] = uint8_t(v), q[2] = tag, q[3] = 255;
      }
  }
  static const uint8_t* at(const t_tile<64, 4>* t, int u, int v) { return t->data + (v * 64 + u) * 4; }
};

TEST_F(FloatingTest, ObjectsAndTheirGrid) {
  auto pic = std::make_unique<Pic>(get_tile_mgr(), 200, 100);
  ClipObject clip(pic.get());
  EXPECT_EQ(clip.tiles->columns, 4);
  EXPECT_EQ(clip.tiles->rows, 2);
  EXPECT_EQ(clip.x, 0);
  EXPECT_EQ(clip.layer, nullptr);
  fill_object_tile(clip, 1, 1, 1);
  Tiles* before = clip.tiles;
  clip.reset_tiles();
  EXPECT_NE(clip.tiles, before);
  EXPECT_EQ(clip.tiles->columns, 4);
  EXPECT_EQ(clip.tiles->tile_at(1, 1)->data, nullptr);
  EXPECT_EQ(clip.tiles->mgr, get_tile_mgr());
}

TEST_F(FloatingTest, ObjectOffsetRightOfTheTile) {
  auto pic = std::make_unique<Pic>(get_tile_mgr(), 200, 200);
  FloatObject obj(pic.get());
  obj.x = 10, obj.y = 0;
  fill_object_tile(obj, 0, 0, 7);
  t_tile<64, 4> layer_tile, scratch;
  ensure_tile(*obj.tiles, 1, 1);  // (unused tile, must not matter)
  get_tile_mgr()->alloc_tile(&layer_tile);
  std::memset(layer_tile.data, 0x22, 16384);
  t_tile<64, 4>* out = composite_float_object(get_tile_mgr(), &scratch, &layer_tile, 0, 0, obj);
  ASSERT_EQ(out, &scratch);
  EXPECT_EQ(at(out, 9, 5)[0], 0x22);  // left of the object: the layer pixel
  EXPECT_EQ(at(out, 10, 5)[0], 0);    // object pixel (0, 5)
  EXPECT_EQ(at(out, 10, 5)[1], 5);
  EXPECT_EQ(at(out, 63, 63)[0], 53);
  EXPECT_EQ(at(out, 63, 63)[2], 7);
  EXPECT_EQ(layer_tile.data[0], 0x22);  // the layer tile itself is untouched
  get_tile_mgr()->release_tile(&layer_tile);
  get_tile_mgr()->release_tile(&scratch);
}

TEST_F(FloatingTest, NegativeOffsetAndEmptyCorners) {
  auto pic = std::make_unique<Pic>(get_tile_mgr(), 200, 200);
  FloatObject obj(pic.get());
  obj.x = -10, obj.y = -10;
  fill_object_tile(obj, 0, 0, 1);
  fill_object_tile(obj, 1, 0, 2);
  fill_object_tile(obj, 0, 1, 3);
  fill_object_tile(obj, 1, 1, 4);
  t_tile<64, 4> layer_tile;  // no block: the scratch is the layer tile
  t_tile<64, 4>* out = composite_float_object(get_tile_mgr(), &layer_tile, &layer_tile, 0, 0, obj);
  ASSERT_EQ(out, &layer_tile);
  ASSERT_NE(layer_tile.data, nullptr);
  // Canvas (0, 0) shows object pixel (10, 10); canvas (54, 54) object (64, 64).
  EXPECT_EQ(at(out, 0, 0)[0], 10);
  EXPECT_EQ(at(out, 0, 0)[2], 1);
  EXPECT_EQ(at(out, 54, 54)[0], 0);
  EXPECT_EQ(at(out, 54, 54)[2], 4);
  EXPECT_EQ(at(out, 54, 0)[2], 2);
  EXPECT_EQ(at(out, 0, 54)[2], 3);
  get_tile_mgr()->release_tile(&layer_tile);

  // No block under any corner: the layer tile comes back and scratch is not touched.
  FloatObject empty(pic.get());
  t_tile<64, 4> lt, scratch;
  EXPECT_EQ(composite_float_object(get_tile_mgr(), &scratch, &lt, 1, 1, empty), &lt);
  EXPECT_EQ(scratch.data, nullptr);
  empty.x = 64;  // tile (0, 0) of the object lies under tile (1, 0) of the canvas only
  fill_object_tile(empty, 0, 0, 9);
  EXPECT_EQ(composite_float_object(get_tile_mgr(), &scratch, &lt, 0, 0, empty), &lt);
  EXPECT_EQ(object_tile_at(empty, 63, 0), nullptr);
  EXPECT_EQ(object_tile_at(empty, 64, 0), empty.tiles->tile_at(0, 0));
}

int framed_white_errors(const c_dib24_base& dib) {
  int bad = 0;
  for (int y = 0; y < dib.height; ++y)
    for (int x = 0; x < dib.width; ++x) {
      const bool frame = x == 0 || y == 0 || x >= dib.width - 2 || y >= dib.height - 2;
      const uint8_t* p = dib.get_ptr(x, y);
      const int want = frame ? 117 : 255;
      bad += p[0] != want || p[1] != want || p[2] != want;
    }
  return bad;
}

TEST_F(FloatingTest, ReducedCopySizesAndFrames) {
  auto pic = std::make_unique<Pic>(get_tile_mgr(), 100, 100);
  c_dib_cache half(pic.get(), 100, 100, 2), eighth(pic.get(), 100, 100, 8);
  EXPECT_EQ(half.image->width, 53);
  EXPECT_EQ(half.image->height, 53);
  EXPECT_EQ(eighth.image->width, 15);
  EXPECT_EQ(eighth.image->height, 15);
  // Only the frame is drawn at first; the first update of every tile fills
  // the rest from the picture's (white) first composition.
  EXPECT_EQ(half.counters->get(1, 1), -1);
  pic->compose_unwritten();
  for (int r = 0; r < pic->tile_rows; ++r)
    for (int c = 0; c < pic->tile_cols; ++c) half.update_tile(c, r), eighth.update_tile(c, r);
  EXPECT_EQ(framed_white_errors(*half.image), 0);
  EXPECT_EQ(framed_white_errors(*eighth.image), 0);
  EXPECT_NO_THROW(half.check_size(100, 100));
  EXPECT_NO_THROW(half.check_size(101, 100));
  EXPECT_THROW(half.check_size(102, 100), kv_error);
  c_dib_cache odd(pic.get(), 100, 100, 3);
  EXPECT_THROW(odd.update_tile(0, 0), kv_error);
  EXPECT_NO_THROW(odd.update_tile(-1, 0));  // outside: nothing, before the factor is looked at
}

TEST_F(FloatingTest, ReducedCopiesFollowTheCompositeCounters) {
  auto pic = std::make_unique<Pic>(get_tile_mgr(), 100, 100);
  // Canvas pixel (x, y) = (x, y, x + y) in B, G, R.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      uint8_t* p = pic->flat_image->get_ptr(x + 1, y + 1);
      p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x + y);
    }
  c_dib_cache *r2 = pic->reduced_2, *r8 = pic->reduced_8;
  ASSERT_NE(r2, nullptr);
  ASSERT_EQ(r2->factor, 2);
  ASSERT_EQ(pic->reduced_4->factor, 4);
  ASSERT_EQ(r8->factor, 8);

  // The picture's order: 1/2, then 1/4 from it, then 1/8 from that.
  auto refresh = [&] {
    for (c_dib_cache* copy : {pic->reduced_2, pic->reduced_4, pic->reduced_8})
      for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_cols; ++c) copy->update_tile(c, r);
  };
  refresh();  // counters start at −1, every tile is refreshed once
  const uint8_t* h = r2->image->get_ptr(10 + 1, 20 + 1);
  EXPECT_EQ(h[0], (20 + 21 + 20 + 21) >> 2);
  EXPECT_EQ(h[1], (40 + 40 + 41 + 41) >> 2);
  // The 1/8 image refreshes (100 + 3) div 8 = 12 columns: reduced columns 0 … 11.
  EXPECT_EQ(r8->image->get_ptr(12, 5)[0], 91);  // reduced column 11: canvas 88 … 95 averaged thrice
  EXPECT_EQ(r8->image->get_ptr(13, 5)[0], 117);  // the first right frame column, untouched
  const uint8_t* e = r8->image->get_ptr(3 + 1, 2 + 1);  // 1/8 pixel (3, 2) ≈ canvas (24…31, 16…23)
  EXPECT_EQ(e[0], 27);
  EXPECT_EQ(e[1], 19);

  // A tile whose counter did not change is left alone; a changed one is redone.
  uint8_t* p = pic->flat_image->get_ptr(1, 1);
  p[0] = p[3] = 200;
  p = pic->flat_image->get_ptr(1, 2);
  p[0] = p[3] = 200;
  refresh();
  EXPECT_EQ(r2->image->get_ptr(1, 1)[0], 0);
  pic->tiles_info->at(0, 0).composite_counter += 1;
  refresh();
  EXPECT_EQ(r2->image->get_ptr(1, 1)[0], 200);
  EXPECT_EQ(r2->counters->get(0, 0), pic->get_tile_counter(0, 0));
}

TEST_F(FloatingTest, NarrowPictureWritesIntoTheRightFrame) {
  auto pic = std::make_unique<Pic>(get_tile_mgr(), 5, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) std::memset(pic->flat_image->get_ptr(x + 1, y + 1), 40, 3);
  c_dib_cache *r2 = pic->reduced_2, *r8 = pic->reduced_8;
  r2->update_tile(0, 0);
  pic->reduced_4->update_tile(0, 0);
  r8->update_tile(0, 0);
  ASSERT_EQ(r8->image->width, 3);
  // (5 + 3) div 8 = 1 column: bitmap column 1, the first right frame column.
  EXPECT_NE(r8->image->get_ptr(1, 1)[0], 117);
  EXPECT_EQ(r8->image->get_ptr(2, 1)[0], 117);
  // 1/2 pixel (2, 2) takes canvas column and row 5: the flattened image's frame.
  EXPECT_EQ(r2->image->get_ptr(3, 3)[0], (40 + 3 * 117) >> 2);
  EXPECT_EQ(r2->image->get_ptr(3, 1)[0], (40 + 117 + 40 + 117) >> 2);
}

}  // namespace
}  // namespace paint
