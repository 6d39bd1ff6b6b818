/*
 * Allocates and frees the bordered pixel plane, with two pointer tables over it: one to the block
 * starts, one past the left border pixel.
 */
#include "raster/surface/be_bitmap.h"

#include "platform/core/errors.h"
#include "platform/core/kv_alloc.h"

namespace paint {

be_bitmap::be_bitmap(int w, int h)
    : row_blocks(nullptr), pixels(nullptr), row_ptrs(nullptr), row_table(nullptr), width(w), height(h), row_count(h + 2),
      row_length(w + 2) {
  if (w < 0 || h < 0) throw_error("error");
  row_blocks = static_cast<be_pixel**>(kv_alloc(sizeof(be_pixel*) * size_t(row_count)));
  for (int i = 0; i < row_count; ++i) row_blocks[i] = nullptr;
  try {
    row_ptrs = static_cast<be_pixel**>(kv_alloc(sizeof(be_pixel*) * size_t(row_count)));
    // One plane for all rows: dabs land anywhere on a canvas-sized surface,
    // and large pages only back a contiguous plane.
    const size_t bytes = sizeof(be_pixel) * size_t(row_length) * size_t(row_count);
    pixels = static_cast<be_pixel*>(kv_alloc(bytes));
    kv_advise_large_pages(pixels, bytes);
    for (int i = 0; i < row_count; ++i) {
      row_blocks[i] = pixels + size_t(i) * size_t(row_length);
      row_ptrs[i] = row_blocks[i] + 1;
    }
  } catch (...) {
    // A constructor that throws gets no destructor call, so the blocks are freed here; the
    // initialiser list nulled those not reached.
    kv_free(pixels);
    kv_free(row_blocks);
    kv_free(row_ptrs);
    throw;
  }
  // Skips the top border row: at width 64 a row is 66 pixels, so row_table[0][0] is pixels[67].
  row_table = row_ptrs + 1;
}

be_bitmap::~be_bitmap() {
  kv_free(pixels);
  kv_free(row_blocks);
  kv_free(row_ptrs);
}

}  // namespace paint
