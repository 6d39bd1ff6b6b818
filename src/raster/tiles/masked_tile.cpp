/*
 * Applies a layer mask to one tile, writing to scratch only when the mask can change the alpha and
 * otherwise handing back the input pointer, so the result may be either tile.
 */
#include "raster/tiles/masked_tile.h"

#include <cstring>

#include "raster/blend/blend_modes.h"
#include "raster/tiles/tile_view.h"

namespace paint {

namespace {

// A raw block for scratch (kept when it has one of raw size already).
uint8_t* raw_scratch(t_tile<64, pixel_bytes>* scratch, TileMgr* mgr) {
  // An encoded block or one of another kind is given back first, because the callers write a full
  // raw block. A kept block still holds old pixels, which both callers overwrite.
  if (scratch->data && (scratch->kind != tile_kind_full || scratch->encoded())) mgr->release_tile(scratch);
  scratch->kind = tile_kind_full;
  if (!scratch->data) {
    scratch->state = tile_raw;
    mgr->alloc_tile(scratch);
  }
  return scratch->data;
}

}  // namespace

const t_tile<64, pixel_bytes>* masked_tile(const t_tile<64, pixel_bytes>* tile, const t_tile<64, 1>* mask_tile, uint8_t mask_fill,
                                 t_tile<64, pixel_bytes>* scratch, TileMgr* mgr) {
  if (!mask_tile) return tile;
  t_tile_r<64, pixel_bytes> view(tile);
  if (!view.data) return tile;
  t_tile_r<64, 1> mask(mask_tile);
  if (!mask.data) {
    if (mask_fill) return tile;
    std::memset(raw_scratch(scratch, mgr), 0, t_tile<64, pixel_bytes>::raw_size);
    return scratch;
  }
  uint8_t* out = raw_scratch(scratch, mgr);
  constexpr int bpp = pixel_bytes, alpha = pixel_format::alpha;
  for (int i = 0; i < 4096; ++i) {
    for (int c = 0; c < alpha; ++c) out[bpp * i + c] = view.data[bpp * i + c];
    // A mask byte of 255 keeps A exactly; A = 200 with 128 gives 100.
    out[bpp * i + alpha] = uint8_t(div255(view.data[bpp * i + alpha] * mask.data[i]));
  }
  return scratch;
}

}  // namespace paint
