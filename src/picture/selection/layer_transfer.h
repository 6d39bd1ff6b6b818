// Pixels into and out of layers, for the clipboard, image import and export.
// Each takes the arguments of the grid transfer it calls (raster/tiles/tile_transfer.h)
// and does nothing for a CLayer that is not a Layer.
#pragma once

#include "base/dib/dib.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tiles.h"

namespace paint {

class CLayer;
class CPicture;
template <class T> class c_bitmap;

void paste_dib24_into_layer(TileMgr* mgr, CLayer* layer, int x, int y, int width, int height,
                            const c_dib24_base& dib, int sx, int sy);
void paste_dib8_into_layer(TileMgr* mgr, CLayer* layer, int x, int y, int width, int height,
                           const c_dib8b_base& dib, int sx, int sy);
// Alpha from the DIB when use_alpha is set, else 255.
void paste_dib32_into_layer(TileMgr* mgr, CLayer* layer, int x, int y, int width, int height,
                            const c_dib32b_base& dib, int sx, int sy, bool use_alpha);
void layer_to_dib32(TileMgr* mgr, CLayer* layer, c_dib32b_base& dib, int x, int y, int width,
                    int height, int sx, int sy);

// Copies a one-channel grid (a layer mask or a channel) into an 8-bit bitmap,
// tile by tile at (64 × column, 64 × row), cut to the bitmap; a tile without
// pixels writes fill. Nothing happens when any of the three is null.
void mask_grid_to_bitmap(CPicture* picture, const ScTiles* grid, c_bitmap<unsigned char>* bitmap,
                         unsigned char fill);

}  // namespace paint
