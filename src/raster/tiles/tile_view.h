// Read and write views: a tile seen as one plain block of raw pixels, whatever
// its kind and storage state.
//
// Read view:  a raw full-kind tile is seen in place (nothing copied); a packed
//             tile is decoded into the view's buffer and stays packed; kind 1 and
//             kind 2 tiles are expanded into the buffer.
// Write view: a packed tile is made raw in place and seen in place; kind 1 and
//             kind 2 tiles are expanded into the buffer and stored back when the
//             view ends. Ending the view raises the tile's change counter, also
//             when there was nothing to write. A write view never allocates: give
//             the tile a block first (t_tile_mgr::alloc_tile).
// A null tile or a tile without a block gives data null and size 0. Views are
// large (they carry a raw buffer) short-lived stack objects; data is valid until
// the view ends.
#pragma once

#include <cstdint>

#include "raster/tiles/tile.h"

namespace paint {
template <int N, int BPP> class t_tile_mgr;
}

namespace paint {

template <int N, int BPP>
class t_tile_r {
public:
  using tile_type = t_tile<N, BPP>;
  const tile_type* tile;
  const uint8_t* data = nullptr;
  alignas(16) uint8_t buffer[tile_type::raw_size];
  int size = 0;

  explicit t_tile_r(const tile_type* tile);
  t_tile_r(const t_tile_r&) = delete;
  t_tile_r& operator=(const t_tile_r&) = delete;
};

template <int N, int BPP>
class t_tile_w {
public:
  using tile_type = t_tile<N, BPP>;
  tile_type* tile;
  uint8_t* data = nullptr;
  alignas(16) uint8_t buffer[tile_type::raw_size];
  int size = 0;

  explicit t_tile_w(tile_type* tile);
  ~t_tile_w();
  t_tile_w(const t_tile_w&) = delete;
  t_tile_w& operator=(const t_tile_w&) = delete;
};

extern template class t_tile_r<64, 4>;
extern template class t_tile_r<64, 2>;
extern template class t_tile_r<64, 1>;
extern template class t_tile_w<64, 4>;
extern template class t_tile_w<64, 2>;
extern template class t_tile_w<64, 1>;

// The destination's pixels become the source's. The source must have a block
// ("error" otherwise, when the destination has one); a destination without a
// block receives nothing.
void copy_tile(t_tile<64, pixel_bytes>* dst, const t_tile<64, pixel_bytes>* src);
void copy_mask_tile(t_tile<64, 1>* dst, const t_tile<64, 1>* src);
// A destination without a block takes the source's kind and colour, a block
// from the manager and the source's pixels.
void clone_tile(t_tile_mgr<64, pixel_bytes>* mgr, t_tile<64, pixel_bytes>* dst, const t_tile<64, pixel_bytes>* src);
void clone_mask_tile(t_tile_mgr<64, 1>* mgr, t_tile<64, 1>* dst, const t_tile<64, 1>* src);
// As copy_tile, but a null source or one without a block clears the destination.
void assign_tile(t_tile<64, pixel_bytes>* dst, const t_tile<64, pixel_bytes>* src);
// Every pixel becomes (b, g, r, a); a grey pixel (b, a).
void fill_tile(t_tile<64, pixel_bytes>* tile, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// Every byte becomes value.
void fill_mask_tile(t_tile<64, 1>* tile, uint8_t value);

}  // namespace paint
