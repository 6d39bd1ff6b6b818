// Readiness to paint: what a picture's first strokes would otherwise pay for
// under the pen.
//
// A stroke writes memory that nothing has written before: the work surface's
// plane where its dabs land, new layer tiles when it is merged, the flattened
// image and its reduced copies where the stroke's tiles are composed. Each
// first write to a page is a page fault, and on a loaded machine one costs
// tens to hundreds of microseconds: a first stroke meets hundreds of them,
// most at the pen release. The pool's workers, too, start with its first
// batch. So when a picture becomes the one painted on, these are made ready
// ahead: the planes are backed with memory at once (the system does that far
// faster than page by page), blocks for new layer tiles wait in the tile
// manager's free list, the workers run and the engine's tip is prepared.
// Nothing visible changes: the planes keep their contents, the picture's state
// stays as it was.
#pragma once

#include <cstddef>
#include <functional>

namespace paint {

class Pic;

// The most memory readiness backs for one picture. The planes are taken in
// the order a stroke needs them (the work surface, the flattened image, its
// half, quarter and eighth copies), each whole while it fits in what is left;
// a plane larger than that stays as it is (a huge canvas is not made
// resident ahead of its painting).
inline constexpr std::size_t paint_ready_budget = std::size_t(512) << 20;
// At most this many free blocks for layer tiles are kept ready (16 MiB of
// colour tiles): more than a long stroke of a large brush creates.
inline constexpr int ready_tile_blocks = 1024;

// Makes the picture ready to paint, within the budget; returns the bytes it
// backed or stocked. Safe to call again (for instance each time the picture
// becomes active, which recreates its work surface): a plane backed before
// is not gone over again (a new one is backed), and the stock is only
// topped up. Null: 0.
// `between`, when given, is called now and then (at most some tens of
// milliseconds apart) and may throw to stop (an open's Cancel: a large
// picture's planes take seconds); what was backed stays so.
std::size_t make_ready_to_paint(Pic* picture, std::size_t budget = paint_ready_budget,
                                const std::function<void()>& between = {});

}  // namespace paint
