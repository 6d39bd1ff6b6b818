/*
 * Allocates a pixel grid with a one-pixel border on all sides: each row is its own block of w + 2
 * pixels, and both pointer levels are shifted by one, so row indices -1 to h and column indices -1
 * to w are addressable.
 */
#include "raster/be_bitmap.h"

#include "platform/core/errors.h"
#include "platform/core/kv_alloc.h"

namespace paint {

be_bitmap::be_bitmap(int w, int h)
    : row_blocks(nullptr), row_ptrs(nullptr), row_table(nullptr), width(w), height(h), row_count(h + 2),
      row_length(w + 2) {
  if (w < 0 || h < 0) throw_error("error");
  row_blocks = static_cast<be_pixel**>(kv_alloc(sizeof(be_pixel*) * size_t(row_count)));
  // Nulled first so the catch block can free every entry when a row allocation throws.
  for (int i = 0; i < row_count; ++i) row_blocks[i] = nullptr;
  try {
    row_ptrs = static_cast<be_pixel**>(kv_alloc(sizeof(be_pixel*) * size_t(row_count)));
    for (int i = 0; i < row_count; ++i) {
      row_blocks[i] = static_cast<be_pixel*>(kv_alloc(sizeof(be_pixel) * size_t(row_length)));
      row_ptrs[i] = row_blocks[i] + 1;
    }
  } catch (...) {
    for (int i = 0; i < row_count; ++i) kv_free(row_blocks[i]);
    kv_free(row_blocks);
    kv_free(row_ptrs);
    throw;
  }
  row_table = row_ptrs + 1;
}

be_bitmap::~be_bitmap() {
  for (int i = 0; i < row_count; ++i) kv_free(row_blocks[i]);
  kv_free(row_blocks);
  kv_free(row_ptrs);
}

}  // namespace paint
