// The colour filters of the current layer with their live preview: while the
// filter dialog is open the layer's own tiles show the filtered pixels,
// recomputed from an unfiltered copy tile by tile in idle time whenever the
// dialog changes a table. commit keeps the result as one undoable paint
// step; revert puts the unfiltered tiles back. Exactly one of the two ends
// a filter; the command that made it then deletes it.
#pragma once

#include <cstdint>

#include "raster/tiles/tile.h"
#include "raster/tiles/tile_filter.h"
#include "raster/tiles/tile_info.h"

namespace paint {

class Layer;
class Pic;
class Tiles;

struct c_filter_tile_info {
  uint8_t previewed = 0;  // the layer tile shows the current tables
  uint8_t changed = 0;    // the layer tile was written by the filter
};

class c_filter_tiles_info : public t_tile_info<c_filter_tile_info> {
public:
  using t_tile_info<c_filter_tile_info>::t_tile_info;
};

// The tone-curve filter; c_filter_hsv replaces the pixel step.
class Filter {
public:
  // Copies every layer tile that has pixels (kind, colour and content) into
  // the saved grid; all tables start as the identity.
  explicit Filter(Layer* layer);
  Filter(const Filter&) = delete;
  Filter& operator=(const Filter&) = delete;
  virtual ~Filter();

  // Writes the filtered pixels of the saved tile into the layer tile, mixed by
  // the selection where the picture has one. Nothing unless both tiles have
  // blocks, or when the selection leaves the tile's block empty.
  virtual void apply_tile(t_tile<64, pixel_bytes>* dst, const t_tile<64, pixel_bytes>* src, int col, int row);

  // The tables changed: every tile is recomputed from its saved copy by the
  // next idle steps.
  void invalidate();
  // One idle slice: filters tiles not yet previewed, checking the clock after
  // each, and stops once more than budget − 10 ms has passed (budget 0,
  // finished false: come back). Ends with the picture's stroke merge.
  void preview_step(int& budget, bool& finished);
  // Filters what is left and pushes one paint record holding every saved
  // tile (the unfiltered pixels), so undo takes the whole filter back.
  void commit();
  // Copies the saved tiles back over every tile the filter wrote.
  void revert();

  c_filter_tiles_info* tiles_info = nullptr;  // owned
  Tiles* saved = nullptr;                     // owned
  Pic* picture = nullptr;
  Layer* layer = nullptr;
  c_tone_curve_tables tone;
  c_hsv_tables hsv;

protected:
  // The selection bytes of tile (col, row); rows null without a selection.
  // Sets skip when a selection leaves the tile untouched.
  c_selection_block selection_block(int col, int row, bool& skip);

private:
  // Filters the tile now and records it as previewed and changed.
  void preview_tile(int col, int row);
};

// The hue/saturation/value filter: alpha stays as it was.
class c_filter_hsv : public Filter {
public:
  using Filter::Filter;
  void apply_tile(t_tile<64, pixel_bytes>* dst, const t_tile<64, pixel_bytes>* src, int col, int row) override;
};

}  // namespace paint
