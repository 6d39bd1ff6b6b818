// Moving values between the selection, alpha channels and layer masks (the
// Pic members are in pic.h), and the grid helpers they use. Grids and bitmaps
// are of the picture's tile size; the selection window is 64 × tile columns
// by 64 × tile rows, so its blocks line up with the tiles.
#pragma once

namespace paint {

class Layer;
class Pic;
class ScTiles;
template <class T> class c_bitmap;
template <class T> class c_bitmap_shift;

// The selection becomes the layer mask's values (its fill value where a mask
// tile has no pixels); nothing without a mask.
void select_layer_mask(Pic* picture, Layer* layer);
// Nothing selected: select_layer_mask; else max(mask, selection).
void add_layer_mask_to_selection(Pic* picture, Layer* layer);
// max(selection − mask, 0); nothing without a mask.
void subtract_layer_mask_from_selection(Pic* picture, Layer* layer);
// The layer's mask (created when missing) takes the bitmap's values; one
// paint record holding only the mask tiles that changed is pushed.
void apply_bitmap_to_layer_mask(Pic* picture, Layer* layer, const c_bitmap<unsigned char>* bitmap);

// Every tile of the grid gets a block holding the block of the source at its
// position, clipped to the source (bytes past it 0).
void copy_selection_into_grid(ScTiles* grid, const c_bitmap_shift<unsigned char>* selection);
void copy_bitmap_into_grid(ScTiles* grid, const c_bitmap<unsigned char>* bitmap);
// Where the source tile has pixels the target takes the larger byte (a
// target tile without pixels takes a copy).
void max_into_grid(ScTiles* target, const ScTiles* source);

}  // namespace paint
