// Tile grids: columns × rows tiles of one raster sharing one tile manager.
//
// The grid does not know its raster's pixel size: the owner computes
// columns = (width + 63) / 64 and rows = (height + 63) / 64; tiles of the last
// column and row may reach past the raster's edge. Tiles start without blocks;
// clear (and the destructor) returns every block to the manager by its
// block-return rule and frees the record array.
#pragma once

#include <cstdint>

#include "base/math/color.h"
#include "raster/tiles/tile_mgr.h"

namespace paint {

template <int N, int BPP>
class t_tiles {
public:
  using tile_type = t_tile<N, BPP>;
  using mgr_type = t_tile_mgr<N, BPP>;

  mgr_type* mgr;              // not owned
  tile_type* tiles = nullptr; // row-major: (column, row) is column + row × columns
  int32_t columns = 0;
  int32_t rows = 0;

  // Every tile empty: no block, size 0, state 0, kind 0, colour 0, counter 0.
  // Negative sizes throw "error"; an array that cannot be allocated kv_bad_alloc.
  t_tiles(mgr_type* mgr, int columns, int rows);
  virtual ~t_tiles();
  t_tiles(const t_tiles&) = delete;
  t_tiles& operator=(const t_tiles&) = delete;

  // The tile, or null outside the grid (negative indexes included).
  tile_type* tile_at(int column, int row) const {
    if (static_cast<uint32_t>(column) >= static_cast<uint32_t>(columns) ||
        static_cast<uint32_t>(row) >= static_cast<uint32_t>(rows))
      return nullptr;
    return tiles + column + row * columns;
  }

  // Returns every block to the manager and frees the records; the grid is then
  // empty (0 × 0) and tile_at gives null everywhere.
  void clear();
};

extern template class t_tiles<64, 4>;
extern template class t_tiles<64, 2>;
extern template class t_tiles<64, 1>;

class Tiles : public t_tiles<64, pixel_bytes> {
public:
  Tiles(TileMgr* mgr, int columns, int rows) : t_tiles(mgr, columns, rows) {}

  // value: bits 0–7 a kind, 8–15 R, 16–23 G, 24–31 B. Tiles without a block take
  // the kind; every tile takes the colour. Tiles with a block keep their kind.
  void set_constant_color(int32_t value);
  // Every tile takes the colour; kinds are untouched.
  void set_constant_rgb(Rgb colour);
};

class ScTiles : public t_tiles<64, 1> {
public:
  ScTiles(ScTileMgr* mgr, int columns, int rows) : t_tiles(mgr, columns, rows) {}
};

}  // namespace paint
