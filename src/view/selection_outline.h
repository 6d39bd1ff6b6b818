// The marching-ants outline of the selection, drawn over a rectangle of a
// view buffer after the picture was rendered there.
#pragma once

#include <cstdint>

#include "base/dib/dib.h"

namespace paint {

template <class T> class c_bitmap_shift;
class c_mask_summary;

// Draws over window rectangle (x0, y0, w, h) of buffer (clipped to it). (ox,
// oy) is the canvas position of the corner of window pixel (x0, y0); angle,
// mirror flags and scale are the view's. A window pixel is selected when its
// position, walked in 16.16 flattened-image units from (ox + 1, oy + 1), lies
// inside the flattened image (same test as the blits) and the selection grid
// (canvas pixel (x, y) at (x + 1, y + 1)) holds at least 64 there. A selected
// pixel with an unselected left, right, upper or lower neighbour becomes grey
// g in all three bytes, g = 255 when (x + y + phase) & 4, else 0: dashes of
// four white and four black pixels along the diagonals, moved by the phase.
// The summary of the mask's bitmap, when given (and of that bitmap), spares
// reading the bytes of uniform blocks; the pixels drawn are the same.
void draw_selection_outline(c_dib24_base& buffer, const c_dib24_base& flat_image,
                            const c_bitmap_shift<unsigned char>& mask, double angle, double ox, double oy, int x0,
                            int y0, int w, int h, bool mirror_h, bool mirror_v, double scale, int phase,
                            const c_mask_summary* summary = nullptr);

}  // namespace paint
