/*
 * Moves pixels between DIBs and a layer's tile grid, and flattens a one-channel grid into an 8-bit
 * bitmap. The layer functions narrow the CLayer to a Layer and pass its image grid, with the
 * rectangle unchecked, to the tile transfer routines. The mask function walks the picture's tiles
 * itself. None of them pushes an undo record or calls a layer's change marking, so a caller that
 * needs either does it around the call.
 */
#include "picture/selection/layer_transfer.h"

#include <algorithm>
#include <cstring>

#include "picture/cpicture.h"
#include "picture/layer.h"
#include "picture/layer_image.h"
#include "raster/bitmap/bitmap.h"
#include "raster/tiles/tile_transfer.h"
#include "raster/tiles/tile_view.h"

namespace paint {

void paste_dib24_into_layer(TileMgr* mgr, CLayer* layer, int x, int y, int width, int height,
                            const c_dib24_base& dib, int sx, int sy) {
  if (Layer* l = dynamic_cast<Layer*>(layer))
    dib24_to_tiles(mgr, *l->image->tiles, x, y, width, height, dib, sx, sy);
}

void paste_dib8_into_layer(TileMgr* mgr, CLayer* layer, int x, int y, int width, int height,
                           const c_dib8b_base& dib, int sx, int sy) {
  if (Layer* l = dynamic_cast<Layer*>(layer))
    dib8_to_tiles(mgr, *l->image->tiles, x, y, width, height, dib, sx, sy);
}

void paste_dib32_into_layer(TileMgr* mgr, CLayer* layer, int x, int y, int width, int height,
                            const c_dib32b_base& dib, int sx, int sy, bool use_alpha) {
  if (Layer* l = dynamic_cast<Layer*>(layer))
    dib32_to_tiles(mgr, *l->image->tiles, x, y, width, height, dib, sx, sy, use_alpha);
}

void layer_to_dib32(TileMgr*, CLayer* layer, c_dib32b_base& dib, int x, int y, int width,
                    int height, int sx, int sy) {
  if (Layer* l = dynamic_cast<Layer*>(layer))
    tiles_to_dib32(dib, x, y, width, height, *l->image->tiles, sx, sy);
}

void mask_grid_to_bitmap(CPicture* picture, const ScTiles* grid, c_bitmap<unsigned char>* bitmap,
                         unsigned char fill) {
  if (!picture || !grid || !bitmap) return;
  // The loops follow the picture's tile counts, not the grid's, so the grid is expected to have at
  // least as many columns and rows.
  for (int row = 0; row < picture->tile_rows; row++) {
    for (int col = 0; col < picture->tile_cols; col++) {
      int x0 = col * 64, y0 = row * 64;
      // With a bitmap 100 wide, column 1 starts at 64 and gets w = 36; column 2 gets w = -28 and
      // is skipped.
      int w = std::min(64, bitmap->width - x0), h = std::min(64, bitmap->height - y0);
      if (w <= 0 || h <= 0) continue;
      t_tile_r<64, 1> view(grid->tile_at(col, row));
      for (int y = 0; y < h; y++) {
        unsigned char* out = bitmap->row(y0 + y) + x0;
        // Tile rows stay 64 bytes apart even when w is smaller.
        if (view.data)
          std::memcpy(out, view.data + y * 64, size_t(w));
        else
          std::memset(out, fill, size_t(w));
      }
    }
  }
}

}  // namespace paint
