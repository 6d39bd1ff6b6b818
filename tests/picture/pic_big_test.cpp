// The largest picture: 30000 × 30000 pixels, 469 × 469 tiles. Its empty tiles
// must cost no pixel memory, nor its images before anything is composed; what
// it costs is measured (resident size, not a walk over the memory) and printed.
//
// Not run in the sanitised tree: the flattened image alone spans 2.7 GB.
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "base/dib/dib.h"
#include "picture_fixture.h"
#include "platform/core/kv_alloc.h"
#include "picture/dib_cache.h"
#include "raster/surface/paper.h"

namespace paint {
namespace {

// Resident memory of the process in bytes.
size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * size_t(sysconf(_SC_PAGESIZE));
}

double mib(size_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

using BigPicTest = PictureTest;

TEST_F(BigPicTest, LargestPictureAllocatesNothingForEmptyTiles) {
  // The work surface's share, measured first on a surface of its own (so the
  // two never live at once): its selection mask and pixel plane belong to the
  // raster layer below the picture.
  size_t surface = 0;
  {
    auto host = new_pic(1, 1);
    size_t before = resident_bytes();
    c_paper alone(host.get(), 30000, 30000);
    surface = resident_bytes() - before;
  }

  size_t rss0 = resident_bytes();
  auto pic = new_pic(30000, 30000);
  size_t rss1 = resident_bytes();
  size_t live1 = kv_alloc_live_bytes();
  EXPECT_EQ(pic->tile_cols, 469);
  EXPECT_EQ(pic->tile_rows, 469);
  EXPECT_EQ(pic->flat_image->width, 30003);
  EXPECT_EQ(pic->flat_image->height, 30003);
  EXPECT_EQ(pic->reduced_8->image->width, 3750 + 3);

  // The flattened image and its copies span (w + 3)(h + 3) × 3 bytes and
  // about a third more, but inside their frames nothing is written before a
  // tile is first composed, and the work surface is not touched before a
  // stroke: the empty picture is far smaller than its images (the frames'
  // columns cost a page or two of every row).
  size_t images = size_t(pic->flat_image->stride) * size_t(pic->flat_image->height);
  for (c_dib_cache* r : {pic->reduced_2, pic->reduced_4, pic->reduced_8})
    images += size_t(r->image->stride) * size_t(r->image->height);
  EXPECT_EQ(pic->unwritten_tiles.load(), 469 * 469);

  // A layer over the whole canvas: only its records, no pixel blocks.
  Layer* layer = add_layer(*pic, "layer1");
  size_t rss2 = resident_bytes();
  EXPECT_EQ(kv_alloc_live_bytes(), live1);
  EXPECT_EQ(layer->get_tile(468, 468)->data, nullptr);
  size_t per_layer = rss2 - rss1;
  // Reading a pixel composes its tile alone.
  EXPECT_EQ(pic->get_flat_pixel(0, 0).g, 255);
  EXPECT_EQ(pic->unwritten_tiles.load(), 469 * 469 - 1);

  std::printf("30000x30000 picture: %.1f MiB resident (its images span %.1f MiB), of which "
              "%.1f MiB work surface; one empty layer %.1f MiB\n",
              mib(rss1 - rss0), mib(images), mib(surface), mib(per_layer));
  RecordProperty("picture_resident_mib", int(mib(rss1 - rss0)));
  RecordProperty("work_surface_mib", int(mib(surface)));
  RecordProperty("empty_layer_mib", int(mib(per_layer)));
  EXPECT_LT(rss1 - rss0, size_t(1200) << 20);
  EXPECT_LT(per_layer, size_t(32) << 20);

  // A pixel costs one tile block, wherever it is.
  put_pixel(layer, 29999, 29999, 1, 2, 3, 4);
  EXPECT_EQ(kv_alloc_live_bytes(), live1 + TileMgr::raw_alloc);
  unsigned char out[4];
  layer->get_pixel(out, 29999, 29999);
  EXPECT_EQ(out[3], 4);
}

}  // namespace
}  // namespace paint
