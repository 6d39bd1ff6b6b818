// The layers as dropping the picture's floating selection would leave them,
// worked out beside the picture: the picture, its layers, its floating
// selection and its undo history stay exactly as they are. A file written
// while a selection floats (the auto-save) takes these tiles, so that it
// holds what the user sees without the user's picture being changed.
//
// The drop is the picture's own (Pic::commit_float): a layer's floating
// selection is laid over that layer; a folder's moves the selected content of
// every layer inside the folder by the selection's offset, split through the
// selection as the drop splits it.
//
// The changed tiles cost about what the floating selection holds (for a
// folder's, what its layers hold under the selection and where it lands).
// They go back to the system with this object: the blocks the picture's tile
// manager lists as free beyond what it listed when the drop was worked out
// are freed, and the heap's free pages returned, so that a picture written
// while it floats (the auto-save, every few minutes) keeps no copy of it.
#pragma once

#include <memory>
#include <vector>

#include "raster/pixel_format.h"
#include "raster/tiles/tile.h"
#include "raster/tiles/tile_prop.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tiles.h"

namespace paint {

class Layer;
class Pic;

class c_dropped_float {
public:
  // Works the drop out now; nothing for a picture (or null) with no floating
  // selection.
  explicit c_dropped_float(Pic* picture);
  ~c_dropped_float();
  c_dropped_float(const c_dropped_float&) = delete;
  c_dropped_float& operator=(const c_dropped_float&) = delete;

  // Whether the drop changes a tile of the layer.
  bool changes(const Layer* layer) const;
  // Whether it changes the tile at (col, row) of some layer.
  bool changes_tile(int col, int row) const;
  // Whether the floating selection is a folder's: the drop then moves the
  // layers inside one by one, and the picture's composite, which shows the
  // folder's look moved as one, is not what they compose to where the moved
  // pixels of one layer land over pixels left in another.
  bool moves_folder() const { return moves_folder_; }
  // The tile the drop leaves at (col, row) of the layer's raster grid, or null
  // where the layer keeps its own tile.
  const t_tile<64, pixel_bytes>* tile_at(const Layer* layer, int col, int row) const;

private:
  struct c_layer_tiles {
    const Layer* layer;
    std::unique_ptr<Tiles> tiles;     // the changed tiles; their blocks are owned here
    std::unique_ptr<TileProp> taken;  // 1 where the drop changes the tile
    bool any = false;                 // some tile is taken
  };

  c_layer_tiles& add(Pic& p, const Layer* layer);
  const c_layer_tiles* find(const Layer* layer) const;

  std::vector<c_layer_tiles> layers_;
  bool moves_folder_ = false;
  TileMgr* mgr_ = nullptr;  // the picture's, where the drop was worked out
  TileMgr::free_counts listed_;
};

}  // namespace paint
