/*
 * Builds wall masks by comparing pixels with a seed colour or a threshold. The layer and channel
 * builders loop over 64-pixel tiles; each tile is first cleared and given its selection walls by
 * start_tile, then gets the walls from its own pixels. A tile without pixels is settled as a
 * whole. The flattened picture has no tiles to skip, so seed_fill_mark_flat visits every pixel and
 * sets it outright.
 */
#include "brush/fill/seed_fill_walls.h"

#include <algorithm>

#include "picture/cpicture.h"
#include "picture/layer.h"
#include "raster/tiles/alpha_channel.h"
#include "raster/tiles/tile_view.h"
#include "raster/tiles/tiles.h"

namespace paint {

namespace {

constexpr int tile_side = 64;

struct tile_rect {
  int x0, y0, x1, y1;
};

// Tiles at the right and bottom edges are cut to the mask: with walls 100 wide, column 1 covers x
// from 64 to 100, end excluded.
tile_rect rect_of(const c_bitmap<unsigned char>& walls, int column, int row) {
  return {column * tile_side, row * tile_side, std::min(walls.width, (column + 1) * tile_side),
          std::min(walls.height, (row + 1) * tile_side)};
}

// Rounds up so that a partial tile counts: 100 pixels give 2 columns, and 128 also give 2.
int tile_columns(const c_bitmap<unsigned char>& w) { return (w.width + tile_side - 1) / tile_side; }
int tile_rows(const c_bitmap<unsigned char>& w) { return (w.height + tile_side - 1) / tile_side; }

// Clears the rectangle, then walls where the selection is above the threshold.
void start_tile(c_bitmap<unsigned char>& walls, CPicture* picture, const tile_rect& r,
                bool use_selection, int threshold) {
  // Clearing first drops walls left from an earlier use of the mask; the code that follows mostly
  // adds walls.
  fill_rect_by_corners(walls, r.x0, r.y0, r.x1, r.y1, 0);
  if (!use_selection || !picture || !picture->has_selection) return;
  c_bitmap_shift<unsigned char>* sel = picture->get_selection_mask();
  if (!sel) return;
  // The selection mask's own size also bounds the loop, so a smaller mask is not read past its
  // end.
  for (int y = r.y0; y < std::min(r.y1, sel->height); ++y)
    for (int x = r.x0; x < std::min(r.x1, sel->width); ++x)
      if (sel->at(x, y) > threshold) walls.at(x, y) = 255;
}

}  // namespace

void seed_fill_mark_tile_1ch(c_bitmap<unsigned char>& walls, CPicture* picture,
                             AlphaChannel* channel, const c_seed_fill_options& o, int column,
                             int row) {
  const tile_rect r = rect_of(walls, column, row);
  start_tile(walls, picture, r, o.use_selection, o.tolerance);
  if (!channel || !channel->tiles) return;
  const t_tile<64, 1>* tile = channel->tiles->tile_at(column, row);
  // Returning here keeps the selection walls that start_tile has already set.
  if (!t_tile<64, 1>::has_data(tile)) return;
  t_tile_r<64, 1> view(tile);
  if (!view.data) return;
  for (int y = r.y0; y < r.y1; ++y) {
    // Rows in a tile are always 64 bytes apart, even where the rectangle is cut at the picture's
    // edge.
    const uint8_t* src = view.data + (y - r.y0) * tile_side;
    for (int x = r.x0; x < r.x1; ++x)
      if (src[x - r.x0] > o.tolerance) walls.at(x, y) = 255;
  }
}

void seed_fill_mark_bounds_1ch(c_bitmap<unsigned char>& walls, CPicture* picture,
                               AlphaChannel* channel, const c_seed_fill_options& o) {
  // Each call writes within its own tile's rectangle, so the order of the tiles does not matter.
  for (int j = 0; j < tile_rows(walls); ++j)
    for (int i = 0; i < tile_columns(walls); ++i) seed_fill_mark_tile_1ch(walls, picture, channel, o, i, j);
}

void seed_fill_mark_tile_rgba(c_bitmap<unsigned char>& walls, CPicture* picture, Layer* layer,
                              uint32_t seed, const c_seed_fill_options& o, int column, int row) {
  const int t = o.tolerance;
  // Seed alpha 20 with tolerance 32 gives limits 0 to 52. A low alpha limit of 0 is what makes
  // transparent pixels open further down.
  auto lo = [&](int shift) { return std::max(0, int((seed >> shift) & 255) - t); };
  auto hi = [&](int shift) { return std::min(255, int((seed >> shift) & 255) + t); };
  const int r_lo = lo(0), r_hi = hi(0), g_lo = lo(8), g_hi = hi(8), b_lo = lo(16), b_hi = hi(16),
            a_lo = lo(24), a_hi = hi(24);
  const tile_rect r = rect_of(walls, column, row);
  start_tile(walls, picture, r, o.use_selection, t);
  const t_tile<64, pixel_bytes>* tile = layer ? layer->get_view_tile(column, row) : nullptr;
  if (!t_tile<64, pixel_bytes>::has_data(tile) && layer) tile = layer->get_tile(column, row);
  const uint8_t* data = nullptr;
  // Declared outside the block below because data comes from this view, which must live until the
  // pixel loop ends.
  std::unique_ptr<t_tile_r<64, pixel_bytes>> view;
  if (t_tile<64, pixel_bytes>::has_data(tile)) {
    view = std::make_unique<t_tile_r<64, pixel_bytes>>(tile);
    data = view->data;
  }
  if (!data) {
    // A tile without pixels counts as transparent. Seed alpha 255 with tolerance 32 gives a low
    // limit of 223, so the whole tile becomes wall; with a low limit of 0 it stays as start_tile
    // left it.
    if (a_lo > 0) fill_rect_by_corners(walls, r.x0, r.y0, r.x1, r.y1, 255);
    return;
  }
  for (int y = r.y0; y < r.y1; ++y) {
    const uint8_t* q = data + (y - r.y0) * tile_side * pixel_bytes;
    unsigned char* w = walls.row(y);
    for (int x = r.x0; x < r.x1; ++x, q += pixel_bytes) {
      // A grey pixel reads as (grey, grey, grey): the seed's three bounds are
      // the same, so grey and alpha decide.
      uint8_t p[4];
      pixel_format::to_bgra(p, q);
      const int b = p[0], g = p[1], rr = p[2], a = p[3];
      if (b < b_lo || b > b_hi || g < g_lo || g > g_hi || rr < r_lo || rr > r_hi || a < a_lo || a > a_hi)
        w[x] = 255;
      // The colour bytes of a transparent pixel may lie outside the limits though they cannot be
      // seen, so the test above must not wall it. This line has to follow that test.
      if (a_lo == 0 && a == 0) w[x] = 0;
    }
  }
}

void seed_fill_mark_bounds_rgba(c_bitmap<unsigned char>& walls, CPicture* picture, Layer* layer,
                                uint32_t seed, const c_seed_fill_options& o) {
  for (int j = 0; j < tile_rows(walls); ++j)
    for (int i = 0; i < tile_columns(walls); ++i)
      seed_fill_mark_tile_rgba(walls, picture, layer, seed, o, i, j);
}

void seed_fill_mark_flat(c_bitmap<unsigned char>& walls, CPicture* picture, uint32_t seed,
                         const c_seed_fill_options& o) {
  const c_src_dib24::bound_check_col_range lim = make_dib24_bounds(seed, o.tolerance);
  // Unlike start_tile, this uses picture without a null check, so the caller must pass one.
  c_bitmap_shift<unsigned char>* sel =
      o.use_selection && picture->has_selection ? picture->get_selection_mask() : nullptr;
  for (int y = 0; y < walls.height; ++y) {
    unsigned char* w = walls.row(y);
    for (int x = 0; x < walls.width; ++x) {
      const Rgb c = picture->get_flat_pixel(x, y);
      const bool in = c.b >= lim.b_low && c.b <= lim.b_high && c.g >= lim.g_low &&
                      c.g <= lim.g_high && c.r >= lim.r_low && c.r <= lim.r_high;
      // Both outcomes are written, so walls needs no clearing beforehand; the selection test must
      // come after this line or its walls would be lost.
      w[x] = in ? 0 : 255;
      if (sel && x < sel->width && y < sel->height && sel->at(x, y) > 32) w[x] = 255;
    }
  }
}

}  // namespace paint
