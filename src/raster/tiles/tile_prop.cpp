/*
 * Allocates a table of one zeroed int a tile, reporting negative sizes and a refused allocation by
 * exceptions, and overwrites every cell on request.
 */
#include "raster/tiles/tile_prop.h"

#include <new>

#include "platform/core/errors.h"

namespace paint {

TileProp::TileProp(int c, int r) : columns(c), rows(r) {
  if (c < 0 || r < 0) throw_error("error");
  cells.reset(new (std::nothrow) int32_t[static_cast<long>(c) * r]());
  if (!cells) throw kv_bad_alloc();
}

void TileProp::fill(int32_t value) {
  const long count = static_cast<long>(columns) * rows;
  for (long i = 0; i < count; ++i) cells[i] = value;
}

}  // namespace paint
