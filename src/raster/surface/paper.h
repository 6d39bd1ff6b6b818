// The work surface: the canvas-sized plane a stroke is painted into before it
// is merged into a layer. Each picture owns one. It holds the 16-bit pixel
// plane (be_bitmap, the canvas rounded up to whole tiles, with a one-pixel
// border), the picture's 8-bit selection mask, and one state per tile:
//   0  not loaded in the running operation; the surface's pixels there are stale
//   1  loaded and painted by the running stroke; to be merged into the layer
//   2  loaded and equal to the layer (loaded for display only)
// with the operation number that last prepared the tile. The picture loads a
// layer tile the first time a stroke touches it and stores the touched tiles
// back at the end; the surface itself has no locks and lives on the GUI thread.
#pragma once

#include <cstdint>
#include <memory>

#include "raster/surface/be_bitmap.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/surface/mask_summary.h"
#include "raster/tiles/tile.h"
#include "raster/tiles/tile_info.h"

namespace paint {

class CPicture;
class Layer;

// One cache block per tile, owned (kv_alloc); null at creation.
struct CanvasTile {
  unsigned char* block = nullptr;
  CanvasTile() = default;
  ~CanvasTile();
  CanvasTile(const CanvasTile&) = delete;
  CanvasTile& operator=(const CanvasTile&) = delete;
};

struct c_paper_tile_info {
  int32_t state = 0;  // 0, 1 or 2 (above)
  int32_t stamp = 0;  // the operation number when the tile was last prepared
};

class c_paper_tiles_info : public t_tile_info<c_paper_tile_info> {
public:
  using t_tile_info<c_paper_tile_info>::t_tile_info;
  // Every tile's state; stamps stay.
  void set_all_states(int state);
};

class CPaper {
public:
  c_bitmap_shift<unsigned char>* mask = nullptr;  // the selection
  be_bitmap* paper = nullptr;                     // the pixel plane, or null between operations

  virtual ~CPaper() = default;
  virtual CPicture* get_pic() = 0;
  virtual CanvasTile* canvas_tile(int column, int row) = 0;
  virtual bool mask_block_has_pixels(int column, int row) = 0;
  virtual void set_all_tile_states(int state) = 0;
};

class c_paper : public CPaper {
public:
  CanvasTile* canvas_tiles = nullptr;  // columns × rows, owned
  int32_t tile_cols = 0;
  int32_t tile_rows = 0;
  c_paper_tiles_info* tiles_info = nullptr;  // owned
  CPicture* picture = nullptr;               // the owning picture; not owned

  // Columns and rows from the size; the pixel plane of the tiles' size, the
  // selection mask and the tile table. kv_bad_alloc when memory cannot be had
  // (nothing is left allocated).
  c_paper(CPicture* picture, int width, int height);
  ~c_paper() override;
  c_paper(const c_paper&) = delete;
  c_paper& operator=(const c_paper&) = delete;

  CPicture* get_pic() override { return picture; }

  // The summary of the selection mask's bitmap (raster/surface/mask_summary.h).
  // Whatever writes the mask says what it wrote, in the mask window's
  // coordinates: mask_changed for any change, mask_filled and mask_inverted
  // for the two that leave whole blocks known; mask_changed_all for a mask
  // changed throughout or replaced by another.
  void mask_changed(int x, int y, int w, int h);
  void mask_changed_all();
  void mask_filled(int x, int y, int w, int h, uint8_t value);
  void mask_inverted(int x, int y, int w, int h);
  // Brought up to date with the mask (read again where marked); null without
  // a mask. On the picture's thread.
  const c_mask_summary* refreshed_mask_summary();
  // As it stands, for readers on any thread while nothing writes: marked
  // blocks read as mixed. Null when it is not the present mask's.
  const c_mask_summary* mask_summary() const {
    return mask && mask_summary_.describes(mask->bitmap) ? &mask_summary_ : nullptr;
  }

  // The slot of tile (column, row); null outside the tile grid.
  CanvasTile* canvas_tile(int column, int row) override;
  // The selection mask's 64×64 block (column, row) holds a non-zero byte.
  bool mask_block_has_pixels(int column, int row) override;
  void set_all_tile_states(int state) override;

  // The selection mask when there is none: a bitmap of (W + 15) × (H + 15),
  // W and H the size rounded up to whole tiles, cleared, seen through an owning
  // window at (1, 1) of size W × H — a margin of 1 above and left, 14 below and
  // right.
  void create_mask(int width, int height);
  // The pixel plane when there is none, of the size rounded up to whole tiles;
  // every tile state becomes 0.
  void create_bitmap(int width, int height);
  // create_bitmap for the surface's own tiles when the plane is missing.
  void ensure_bitmap();
  void free_bitmap();

  // Throws "error" unless the tile columns and rows, the pixel plane (which
  // must exist), the tile table and the mask bitmap all fit the size.
  void check_size(int width, int height);

  // Transfers of one tile at pixel (x, y), a tile position inside the plane
  // ("error" otherwise, or without a plane).
  // Pixels with A ≠ 0 load as value × 256; A = 0 loads as A 0 and white
  // (65535); flag bytes become 0; the aux byte is kept. A tile without pixels
  // loads as transparent white.
  void load_tile(const t_tile<64, pixel_bytes>* tile, int x, int y);
  // A = value × 256 (fill × 256 for a tile without pixels); nothing else changes.
  void load_mask_tile(const t_tile<64, 1>* tile, int x, int y, unsigned char fill);
  // The aux byte takes the tile's alpha (0 for a tile without pixels).
  void load_tile_alpha(const t_tile<64, pixel_bytes>* tile, int x, int y);
  // Through a write view (nothing for a tile without a block): B, G, R, A =
  // the surface's values >> 8.
  void store_tile(t_tile<64, pixel_bytes>* tile, int x, int y);
  void store_mask_tile(t_tile<64, 1>* tile, int x, int y);
  // Where the alpha tile's A is not 0 the tile takes the surface's B, G, R; every
  // pixel takes the alpha tile's A. Nothing when either tile has no pixels.
  void store_tile_masked(t_tile<64, pixel_bytes>* tile, int x, int y, const t_tile<64, pixel_bytes>* alpha_tile);

  // The border pixels left of column 0 of rows first … first + count − 1, or
  // above row 0 of those columns, get A = B = G = R = 0 (flags kept); clipped
  // to the plane.
  void clear_left_border(int first_row, int count);
  void clear_top_border(int first_column, int count);

  // Writes the operation number into the tile's record and returns the record.
  c_paper_tile_info& stamp_tile(int column, int row, int stamp);
  // Every tile state becomes 0 when a layer is given; null changes nothing.
  void reset_for_layer(const Layer* layer);

private:
  void check_tile_position(int x, int y) const;

  c_mask_summary mask_summary_;
};

}  // namespace paint
