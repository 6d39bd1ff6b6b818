/*
 * Owns the tile array of a grid and the way its blocks go back to the manager. Construction makes
 * the array; blocks come later, tile by tile, from the code that writes pixels. The constant
 * setters change the per-tile kind and colour fields without touching pixel data.
 */
#include "raster/tiles/tiles.h"

#include <new>

#include "platform/core/errors.h"

namespace paint {

template <int N, int BPP>
t_tiles<N, BPP>::t_tiles(mgr_type* m, int c, int r) : mgr(m) {
  if (c < 0 || r < 0) throw_error("error");
  const long count = static_cast<long>(c) * r;
  tiles = new (std::nothrow) tile_type[count];
  if (!tiles) throw kv_bad_alloc();
  columns = c;
  rows = r;
}

template <int N, int BPP>
t_tiles<N, BPP>::~t_tiles() {
  clear();
}

template <int N, int BPP>
void t_tiles<N, BPP>::clear() {
  // Makes a second call harmless, such as the destructor's after an explicit clear.
  if (!tiles) return;
  const long count = static_cast<long>(columns) * rows;
  for (long i = 0; i < count; ++i) {
    if (mgr) mgr->release_tile(&tiles[i]);
  }
  delete[] tiles;  // blocks left without a manager go to the heap
  tiles = nullptr;
  columns = 0;
  rows = 0;
}

template class t_tiles<64, 4>;
template class t_tiles<64, 2>;
template class t_tiles<64, 1>;

void Tiles::set_constant_color(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  const long count = static_cast<long>(columns) * rows;
  for (long i = 0; i < count; ++i) {
    tile_type& t = tiles[i];
    // The low byte is the kind, followed by r, g and b: 0x40302001 gives kind 1, r 0x20, g 0x30, b
    // 0x40. A tile with a block keeps its kind, which says how that block is laid out.
    if (!t.data) t.kind = static_cast<uint8_t>(v);
    t.r = static_cast<uint8_t>(v >> 8);
    t.g = static_cast<uint8_t>(v >> 16);
    t.b = static_cast<uint8_t>(v >> 24);
  }
}

void Tiles::set_constant_rgb(Rgb colour) {
  const long count = static_cast<long>(columns) * rows;
  for (long i = 0; i < count; ++i) {
    tiles[i].r = colour.r;
    tiles[i].g = colour.g;
    tiles[i].b = colour.b;
  }
}

}  // namespace paint
