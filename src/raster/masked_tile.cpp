/*
 * Applies a coverage mask to a picture tile without changing the tile. When the mask cannot alter
 * the result, the input pointer itself comes back; otherwise the result is built in the caller's
 * scratch tile, so it lasts only until that scratch is reused.
 */
#include "raster/masked_tile.h"

#include <cstring>

#include "raster/blend_modes.h"
#include "raster/tile_view.h"

namespace paint {

namespace {

// A raw block for scratch (kept when it has one of raw size already).
uint8_t* raw_scratch(t_tile<64, 4>* scratch, TileMgr* mgr) {
  // A packed or other-kind block may be smaller than the raw size written by the caller, so it is
  // not reused.
  if (scratch->data && (scratch->kind != tile_kind_full || scratch->state == tile_packed)) mgr->release_tile(scratch);
  scratch->kind = tile_kind_full;
  if (!scratch->data) {
    scratch->state = tile_raw;
    mgr->alloc_tile(scratch);
  }
  return scratch->data;
}

}  // namespace

const t_tile<64, 4>* masked_tile(const t_tile<64, 4>* tile, const t_tile<64, 1>* mask_tile, uint8_t mask_fill,
                                 t_tile<64, 4>* scratch, TileMgr* mgr) {
  if (!mask_tile) return tile;
  t_tile_r<64, 4> view(tile);
  if (!view.data) return tile;
  t_tile_r<64, 1> mask(mask_tile);
  if (!mask.data) {
    if (mask_fill) return tile;
    std::memset(raw_scratch(scratch, mgr), 0, t_tile<64, 4>::raw_size);
    return scratch;
  }
  uint8_t* out = raw_scratch(scratch, mgr);
  for (int i = 0; i < 4096; ++i) {
    out[4 * i] = view.data[4 * i];
    out[4 * i + 1] = view.data[4 * i + 1];
    out[4 * i + 2] = view.data[4 * i + 2];
    // Alpha is straight, so only this byte is scaled.
    out[4 * i + 3] = uint8_t(div255(view.data[4 * i + 3] * mask.data[i]));
  }
  return scratch;
}

}  // namespace paint
