// Tile composition of a picture: keeping the flattened image up to date tile
// by tile, and merging the work surface into the current layer when a stroke
// ends.
//
// Passes over many tiles compose them in parallel on the "blend" pool: the
// calling thread first brings the tree and the render caches up to date,
// then every thread composes runs of neighbouring whole tiles with a tile
// manager of its own, whose free blocks go back to the picture's manager
// after the batch. Tiles of one picture share nothing but
// read-only layer data, so the result does not depend on the thread count.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "raster/tiles/tile.h"

namespace paint {

class Pic;
class TileMgr;
class c_dib24;
class c_task_mgr;

// Merges the work surface, then recomposes every tile whose dirty bits share
// a bit with the mask.
void recompose_all(Pic* picture, int mask);
// The first composition after a file was read, of the tiles where some layer
// has pixels (the rest stay unwritten until a view shows them): a timed pass
// (logged as "blend time:"), then a pass that writes the flattened image.
// Returns the milliseconds of the timed pass. With `between`, each pass goes
// by slices of neighbouring tiles, each some 256 tiles of one layer's work
// (a tile counts once for every layer with pixels there), `between` called on
// the calling thread before each and while the tiles are first looked over;
// it may throw to stop the passes (an open's Cancel), leaving the tiles
// composed so far as they are.
int compose_loaded_picture(Pic* picture, const std::function<void()>& between = {});

// Composes the tiles (index col + row × tile_cols) into the flattened image
// (when write is set) with the pool, or on the calling thread alone when pool
// is null; clears their dirty bits and raises their composite counters.
void compose_picture_tiles(Pic* picture, const std::vector<int>& tiles, c_task_mgr* pool,
                           bool write = true);

// Writes one row of a composed tile: pixels x … x + 63 of canvas row y, as
// B, G, R at image pixel (x + 1, y + 1), clipped to the canvas.
void write_tile_row(c_dib24* image, int x, int y, int width, int height, const uint8_t* row);

void merge_paper_into_layer(Pic* picture);
void merge_paper_into_mask(Pic* picture);
void blend_stroke_opacity(Pic* picture, int col, int row);

// The current-layer-only composition of one tile over the background: the
// layer as it shows, with a selection floating over it; scratch tiles come
// from mgr.
void compose_current_only(Pic* picture, t_tile<64, pixel_bytes>* scratch, int col, int row, TileMgr* mgr);

}  // namespace paint
