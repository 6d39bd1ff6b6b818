// The magic wand: the region around a clicked pixel joins the selection (or,
// with Alt, leaves it). BrushEngine::magic_wand runs inside a selection
// operation (id 7) that the caller opens and closes, so the change is one undo
// record. The region builder here is shared with the bucket.
#pragma once

#include "brush/fill/seed_fill.h"

namespace paint {

class Pic;

// The region of a click over the picture (both bitmaps of the picture's size):
// compared against a wall mask, the flattened picture or the current layer as
// the options say; with close gaps or shift held the gaps are closed first.
// Null without a work surface or a current layer.
c_bitmap<unsigned char>* seed_fill_region(c_fill_wait& wait, Pic* picture, int x, int y,
                                          c_bitmap<unsigned char>& first,
                                          c_bitmap<unsigned char>& second,
                                          c_seed_fill_options& options, bool shift);

// The wand without optional processing, straight into the selection.
void magic_wand_simple(c_fill_wait& wait, Pic* picture, int x, int y, bool alt);

}  // namespace paint
