// Moving a tile's whole state between two grids: how saved tiles go into and
// come back out of undo records without copying pixels.
#pragma once

#include <utility>

#include "raster/tiles/tile.h"

namespace paint {

// Exchanges block, size, storage state, kind and constant colour of the two
// tiles and raises both change counters.
template <int N, int BPP>
void exchange_tiles(t_tile<N, BPP>* a, t_tile<N, BPP>* b) {
  std::swap(a->data, b->data);
  std::swap(a->size, b->size);
  std::swap(a->state, b->state);
  std::swap(a->kind, b->kind);
  std::swap(a->r, b->r);
  std::swap(a->g, b->g);
  std::swap(a->b, b->b);
  a->change_count++;
  b->change_count++;
}

}  // namespace paint
