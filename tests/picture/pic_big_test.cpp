// The largest picture: 30000 × 30000 pixels, 469 × 469 tiles. Its empty tiles
// must cost no pixel memory; what it costs is measured and printed.
//
// Not run in the sanitised tree: the flattened image alone is 2.7 GB.
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "base/dib.h"
#include "picture_fixture.h"
#include "platform/core/kv_alloc.h"
#include "raster/dib_cache.h"
#include "raster/paper.h"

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

  // The flattened image and its copies are white pixels the views read:
  // (w + 3)(h + 3) × 3 bytes and about a third more for the reductions.
  size_t images = size_t(pic->flat_image->stride) * size_t(pic->flat_image->height);
  for (c_dib_cache* r : {pic->reduced_2, pic->reduced_4, pic->reduced_8})
    images += size_t(r->image->stride) * size_t(r->image->height);
  size_t rest = rss1 > rss0 + images + surface ? rss1 - rss0 - images - surface : 0;

  // A layer over the whole canvas: only its records, no pixel blocks.
  Layer* layer = add_layer(*pic, "layer1");
  size_t rss2 = resident_bytes();
  EXPECT_EQ(kv_alloc_live_bytes(), live1);
  EXPECT_EQ(layer->get_tile(468, 468)->data, nullptr);
  size_t per_layer = rss2 - rss1;

  std::printf("30000x30000 picture: %.1f MiB resident, of which %.1f MiB flattened image "
              "and reduced copies, %.1f MiB work surface, %.1f MiB everything else; "
              "one empty layer %.1f MiB\n",
              mib(rss1 - rss0), mib(images), mib(surface), mib(rest), mib(per_layer));
  RecordProperty("picture_resident_mib", int(mib(rss1 - rss0)));
  RecordProperty("work_surface_mib", int(mib(surface)));
  RecordProperty("picture_rest_mib", int(mib(rest)));
  RecordProperty("empty_layer_mib", int(mib(per_layer)));
  EXPECT_LT(rest, size_t(64) << 20);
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
