// The picture: construction, sizes, the flattened image, the undo sentinel,
// layer access through the interface, identity and refused sizes.
#include <malloc.h>

#include <string>

#include "base/dib/dib.h"
#include "picture/layer_list.h"
#include "picture/pic_tiles_info.h"
#include "picture/undo/undo_data.h"
#include "picture_fixture.h"
#include "platform/core/debug.h"
#include "platform/core/errors.h"
#include "platform/core/kv_alloc.h"
#include "platform/core/test_hooks.h"
#include "picture/dib_cache.h"
#include "raster/surface/paper.h"

namespace paint {
namespace {

using PicTest = PictureTest;

bool is_grey(const unsigned char* p) { return p[0] == 117 && p[1] == 117 && p[2] == 117; }
bool is_white(const unsigned char* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; }

// Every pixel of a flattened (or reduced) image: the frame is one pixel wide at
// the top and left, two at the bottom and right; white inside, once the tiles
// are composed (a new picture's are written by their first composition).
void expect_framed_white(const c_dib24_base& dib) {
  int bad = 0;
  for (int y = 0; y < dib.height; y++) {
    for (int x = 0; x < dib.width; x++) {
      bool frame = x == 0 || y == 0 || x >= dib.width - 2 || y >= dib.height - 2;
      const unsigned char* p = dib.get_ptr(x, y);
      if (frame ? !is_grey(p) : !is_white(p)) bad++;
    }
  }
  EXPECT_EQ(bad, 0) << dib.width << "x" << dib.height;
}

// The frame of an image alone.
void expect_frame(const c_dib24_base& dib) {
  int bad = 0;
  for (int y = 0; y < dib.height; y++)
    for (int x = 0; x < dib.width; x++)
      if ((x == 0 || y == 0 || x >= dib.width - 2 || y >= dib.height - 2) && !is_grey(dib.get_ptr(x, y))) bad++;
  EXPECT_EQ(bad, 0) << dib.width << "x" << dib.height;
}

TEST_F(PicTest, OneByOnePicture) {
  auto pic = new_pic(1, 1);
  EXPECT_EQ(pic->width, 1);
  EXPECT_EQ(pic->height, 1);
  EXPECT_EQ(pic->tile_cols, 1);
  EXPECT_EQ(pic->tile_rows, 1);
  ASSERT_NE(pic->flat_image, nullptr);
  EXPECT_EQ(pic->flat_image->width, 4);
  EXPECT_EQ(pic->flat_image->height, 4);
  EXPECT_EQ(pic->unwritten_tiles.load(), 1);
  pic->compose_unwritten();
  expect_framed_white(*pic->flat_image);
  Rgb c = pic->get_flat_pixel(0, 0);
  EXPECT_EQ(c.r + c.g + c.b, 3 * 255);
  EXPECT_EQ(pic->get_layer_count(), 0);
  EXPECT_EQ(pic->get_current_layer(), nullptr);
  ASSERT_EQ(pic->undo_stack.size(), 1);
  EXPECT_EQ(pic->undo_stack[0]->kind, 0);
  EXPECT_TRUE(pic->redo_stack.empty());
  EXPECT_EQ(pic->get_dpi(), 600);
  EXPECT_EQ(pic->h_res, 0x2580000);
  EXPECT_EQ(pic->v_res, 0x2580000);
  EXPECT_EQ(pic->h_res_unit, 1);
  EXPECT_EQ(pic->height_unit, 1);
  EXPECT_EQ(pic->merge_with_opacity, 1);
  EXPECT_EQ(pic->merge_opacity, 80);
  EXPECT_EQ(pic->layer_serial, 0);
  EXPECT_EQ(pic->mask_tile_mgr, get_sc_tile_mgr());
  EXPECT_EQ(pic->tile_mgr, get_tile_mgr());
  EXPECT_TRUE(pic->name.empty());
  EXPECT_TRUE(pic->folder.empty());
  EXPECT_NO_THROW(pic->check_size(1, 1));
}

TEST_F(PicTest, BackgroundTileIsOpaqueWhite) {
  auto pic = new_pic(10, 10);
  ASSERT_NE(pic->background.data, nullptr);
  ASSERT_EQ(pic->background.size, 16384);
  for (int i = 0; i < 16384; i++) ASSERT_EQ(pic->background.data[i], 255) << i;
}

TEST_F(PicTest, SizesTilesAndImages) {
  struct Case {
    int w, h, cols, rows;
  };
  const Case cases[] = {{1, 1, 1, 1},   {64, 64, 1, 1},   {65, 64, 2, 1}, {100, 70, 2, 2},
                        {5, 200, 1, 4}, {128, 129, 2, 3}, {17, 33, 1, 1}};
  for (const Case& c : cases) {
    auto pic = new_pic(c.w, c.h);
    EXPECT_EQ(pic->tile_cols, c.cols) << c.w;
    EXPECT_EQ(pic->tile_rows, c.rows) << c.h;
    EXPECT_EQ(pic->tiles_info->columns, c.cols);
    EXPECT_EQ(pic->tiles_info->rows, c.rows);
    EXPECT_EQ(pic->flat_image->width, c.w + 3);
    EXPECT_EQ(pic->flat_image->height, c.h + 3);
    EXPECT_EQ(pic->unwritten_tiles.load(), c.cols * c.rows);
    int f = 2;
    for (c_dib_cache* reduced : {pic->reduced_2, pic->reduced_4, pic->reduced_8}) {
      ASSERT_NE(reduced, nullptr);
      EXPECT_EQ(reduced->factor, f);
      EXPECT_EQ(reduced->image->width, c.w / f + 3) << c.w << "/" << f;
      EXPECT_EQ(reduced->image->height, c.h / f + 3) << c.h << "/" << f;
      // The frame is drawn at once; the inside follows the first composition
      // (which at odd sizes also reduces the last half pixel into the frame).
      expect_frame(*reduced->image);
      f *= 2;
    }
    pic->compose_unwritten();
    expect_framed_white(*pic->flat_image);
    ASSERT_NE(pic->get_paper(), nullptr);
    EXPECT_EQ(pic->get_paper()->tile_cols, c.cols);
    EXPECT_EQ(pic->get_selection_mask(), pic->paper->mask);
    EXPECT_NO_THROW(pic->check_size(c.w, c.h));
    EXPECT_THROW(pic->check_size(c.w + 1, c.h), kv_error);
    EXPECT_THROW(pic->check_size(c.w, c.h + 64), kv_error);
  }
}

TEST_F(PicTest, TileRecordsStartAtZero) {
  auto pic = new_pic(130, 70);
  for (int r = 0; r < pic->tile_rows; r++) {
    for (int c = 0; c < pic->tile_cols; c++) {
      c_pic_tile_info* info = pic->get_tile_info(c, r);
      EXPECT_EQ(info->composite_counter, 0);
      EXPECT_EQ(info->content_counter, 0);
      EXPECT_EQ(info->loaded_layer, nullptr);
      EXPECT_EQ(info->dirty, 0);
    }
  }
  pic->get_tile_info(2, 1)->composite_counter = 7;
  EXPECT_EQ(pic->get_tile_counter(2, 1), 7);
  EXPECT_EQ(pic->get_tile_counter(1, 1), 0);
}

TEST_F(PicTest, ContainsPoint) {
  auto pic = new_pic(10, 5);
  struct Case {
    int x, y;
    bool inside;
  };
  const Case cases[] = {{0, 0, true},  {9, 4, true},   {10, 0, false},
                        {0, 5, false}, {-1, 0, false}, {0, -1, false}};
  for (const Case& c : cases)
    EXPECT_EQ(pic->contains_point(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST_F(PicTest, LayersThroughTheInterface) {
  auto pic = new_pic(32, 32);
  Layer* a = add_layer(*pic, "a");
  Layer* b = add_layer(*pic, "b");
  CPicture* cp = pic.get();
  EXPECT_EQ(cp->get_layer_count(), 2);
  EXPECT_EQ(pic_layer_count(cp), 2);
  EXPECT_EQ(pic_layer_count(nullptr), 0);
  EXPECT_EQ(cp->get_layer(1), b);
  EXPECT_EQ(pic_get_layer(cp, 0), a);
  EXPECT_EQ(pic_get_layer(nullptr, 0), nullptr);
  EXPECT_EQ(cp->get_clayer(0), a);
  EXPECT_EQ(pic_get_clayer(cp, 1), b);
  EXPECT_EQ(cp->index_of_layer(b), 1);
  EXPECT_EQ(cp->index_of_clayer(a), 0);
  EXPECT_EQ(cp->index_of_clayer(nullptr), -1);

  // A CLayer that is no Layer counts as none.
  struct Foreign : CLayer {
    CPicture* get_picture() override { return nullptr; }
    void get_pixel(unsigned char*, int, int) override {}
    t_tile<64, 4>* get_tile(int, int) override { return nullptr; }
    t_tile<64, 4>* get_view_tile(int, int) override { return nullptr; }
  } foreign;
  EXPECT_EQ(cp->index_of_clayer(&foreign), -1);

  pic->current_layer = b;
  EXPECT_EQ(cp->get_current_layer(), b);
  EXPECT_EQ(cp->get_current_clayer(), b);
}

TEST_F(PicTest, SubCurrentLayerOnlyWhileInTheList) {
  auto pic = new_pic(32, 32);
  Layer* a = add_layer(*pic, "a");
  EXPECT_EQ(pic->get_sub_current_layer(), nullptr);
  pic->sub_layer = a;
  EXPECT_EQ(pic->get_sub_current_layer(), a);
  EXPECT_EQ(pic->get_sub_current_clayer(), a);
  pic->layers->layers.remove_item(a);  // as a delete edit leaves it to its record
  EXPECT_EQ(pic->sub_layer, a);
  EXPECT_EQ(pic->get_sub_current_layer(), nullptr);
  EXPECT_EQ(pic->get_sub_current_clayer(), nullptr);
  delete a;
}

TEST_F(PicTest, PopUndoHandsTheRecordOver) {
  auto pic = new_pic(8, 8);
  UndoData* top = pic->pop_undo();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->kind, 0);
  EXPECT_EQ(pic->pop_undo(), nullptr);
  EXPECT_THROW(top->nop(), kv_error);
  delete top;
}

TEST_F(PicTest, UndoRecordsDefaultToKind28) {
  UndoData record;
  EXPECT_EQ(record.kind, 28);
  c_undo_none sentinel;
  EXPECT_EQ(sentinel.kind, 0);
  try {
    sentinel.nop();
    FAIL();
  } catch (const kv_error& e) {
    EXPECT_STREQ(e.what(), "nop");
  }
}

TEST_F(PicTest, PictureIdsAreNeverReused) {
  auto first = new_pic(8, 8);
  int first_id = first->id;
  EXPECT_GE(first_id, 0);
  EXPECT_EQ(find_pic(first_id), first.get());
  first.reset();
  EXPECT_EQ(find_pic(first_id), nullptr);
  auto second = new_pic(8, 8);
  EXPECT_EQ(second->id, first_id + 1);
}

TEST_F(PicTest, NoIdWithoutRegistry) {
  services.remove<c_pic_registry>();
  auto pic = new_pic(8, 8);
  EXPECT_EQ(pic->id, -1);
}

TEST_F(PicTest, DestroyingThePictureFreesItsLayersAndTiles) {
  size_t before = kv_alloc_live_bytes();
  {
    auto pic = new_pic(200, 200);
    Layer* layer = add_layer(*pic, "a");
    put_pixel(layer, 150, 150, 1, 2, 3, 4);
    put_mask_value(layer, 3, 3, 7);
    pic->undo_stack.push_back(new c_undo_none);
    pic->redo_stack.push_back(new c_undo_none);
    int id = layer->id;
    EXPECT_EQ(find_layer(id), layer);
  }
  // Blocks went back to the managers' free lists, which keep them for reuse.
  auto pic = new_pic(200, 200);
  Layer* layer = add_layer(*pic, "a");
  size_t reused = kv_alloc_live_bytes();
  put_pixel(layer, 150, 150, 1, 2, 3, 4);
  put_mask_value(layer, 3, 3, 7);
  EXPECT_EQ(kv_alloc_live_bytes(), reused);
  EXPECT_GE(reused, before);
}

TEST_F(PicTest, TimedPassesLogTheirMilliseconds) {
  auto pic = new_pic(100, 100);
  debug_capture log;
  pic->timed_paper_pass();
  EXPECT_EQ(pic->paper->paper, nullptr);
  EXPECT_EQ(log.lines().size(), 1u);
  delete pic->flat_image;
  pic->flat_image = nullptr;
  pic->timed_paper_pass_flat();
  ASSERT_NE(pic->flat_image, nullptr);
  pic->compose_unwritten();  // the new image is written by the tiles' first composition
  expect_framed_white(*pic->flat_image);
  EXPECT_NE(pic->paper->paper, nullptr);
  EXPECT_EQ(log.lines().size(), 2u);
  EXPECT_NO_THROW(pic->check_size(100, 100));
}

// Sizes outside 1 … 30000 are refused before anything is made.
TEST_F(PicTest, RefusesSizesOutsideTheRange) {
  const int sizes[][2] = {{0, 1},     {1, 0},     {-1, 10},     {10, -64},
                          {30001, 1}, {1, 30001}, {1 << 30, 1}, {0, 0}};
  int next_id = new_pic(1, 1)->id + 1;
  size_t live = kv_alloc_live_bytes();
  for (const auto& s : sizes) {
    try {
      Pic pic(get_tile_mgr(), s[0], s[1]);
      ADD_FAILURE() << s[0] << "x" << s[1] << " was accepted";
    } catch (const kv_error& e) {
      EXPECT_STREQ(e.what(), "error");
    }
  }
  EXPECT_EQ(kv_alloc_live_bytes(), live);
  EXPECT_EQ(new_pic(1, 1)->id, next_id);  // no registry entry was taken
}

// A construction that fails part way gives everything back: at the background
// tile (the first raster block), or at the work surface, after the flattened
// image and its reduced copies were made.
TEST_F(PicTest, FailedConstructionLeavesNothingBehind) {
  scoped_test_hooks hooks;
  new_pic(300, 300).reset();  // warms the managers' free lists and the registries
  for (size_t room : {size_t(1), size_t(100000)}) {
    size_t live = kv_alloc_live_bytes();
    size_t heap = mallinfo2().uordblks + mallinfo2().hblkhd;
    {
      TileMgr empty_mgr;  // no free block to fall back on
      test_hooks().alloc_cap = live + room;
      EXPECT_THROW(Pic(&empty_mgr, 300, 300), kv_bad_alloc) << room;
      test_hooks().alloc_cap = 0;
      // The background block went back to its manager, which frees it.
      EXPECT_LE(empty_mgr.free_raw.size(), 1);
    }
    EXPECT_EQ(kv_alloc_live_bytes(), live) << room;
    size_t after = mallinfo2().uordblks + mallinfo2().hblkhd;
    EXPECT_LT(after, heap + 4096) << room;  // the 300² flattened image alone is 270 KB
  }
}

}  // namespace
}  // namespace paint
