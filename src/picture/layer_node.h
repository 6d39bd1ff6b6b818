// The composition tree: one LayerNode per layer and ordinary folder, under a
// root that stands for the whole picture, and the per-tile compositing that
// walks it.
//
// A node's `level` lists what is blended into it (a folder's children, or the
// picture's top level for the root), bottom first; its `clipped` list holds
// the layers clipped to it, bottom first. Pass-through folders get no node:
// their children join the enclosing level (picture/tree/layer_tree.h builds the tree).
//
// Folder tiles (the folder layer's own raster tiles) are caches, read outside
// the compositor too: a tile is recomposed only when its change_count has
// moved past its composed_count. Marking a layer tile changed climbs the
// target chain, so every enclosing folder goes stale. A clip group (a base and
// the layers clipped to it) is composed into scratch where it is painted.
//
// The tree lives in the picture folder because its nodes read layers; the
// raster core gives it nothing but tiles and kernels.
#pragma once

#include <cstdint>

#include "base/ptrvector.h"
#include "base/task_mgr.h"
#include "raster/tiles/tile.h"

namespace paint {

class Layer;
class Pic;
class TileMgr;
class ImageObject;

// Tiles a composition takes in place of the layers' own: the layers as a
// drop of the floating selection would leave them, worked out beside the
// picture (picture/selection/dropped_float.h). A composition from such a
// source lays no floating object over a layer and composes every folder
// afresh from its contents: the folders' cached tiles show the picture as it
// is, and are neither read nor written.
class c_layer_tile_source {
public:
  virtual ~c_layer_tile_source() = default;
  // The tile composed for the layer at (col, row); null where the layer's own
  // is. The composition only reads it.
  virtual const t_tile<64, pixel_bytes>* tile_at(const Layer* layer, int col, int row) const = 0;
};

// What one composition works with.
struct c_compose_env {
  // Scratch blocks (clip groups among them) and folder tiles come from here.
  // A pass that composes tiles on several threads gives each thread a manager
  // of its own.
  TileMgr* mgr = nullptr;
  // The "blend" pool for the layer runs of the final composition; null paints
  // them inline (always so inside a task of a running batch).
  c_task_mgr* pool = nullptr;
  // The render caches of the tiles were brought up to date beforehand, so the
  // composition only reads them (required off the calling thread).
  bool rendered = false;
  // Where set, the layers' tiles come from here (see above); not owned.
  const c_layer_tile_source* source = nullptr;
};

class LayerNode {
public:
  explicit LayerNode(Layer* layer) : layer(layer) {}
  LayerNode(const LayerNode&) = delete;
  LayerNode& operator=(const LayerNode&) = delete;
  // Deletes the owned nodes.
  virtual ~LayerNode();

  // Raises the tile's change_count in this node's layer, then marks the same
  // tile of the target's layer changed, which climbs on from there.
  void mark_tile_changed(int col, int row, int flag);

  // The layer's display tile when it has a block, else its raster tile.
  t_tile<64, pixel_bytes>* layer_tile(int col, int row);
  // Whether anything below this node has pixels at the tile (visibility
  // plays no part); a floating object over the layer counts.
  bool has_tile_content(Pic* picture, int col, int row);

  // Brings the folder tiles at (col, row) of this node and of the nodes under
  // it up to date.
  void update_tile(Pic* picture, int col, int row, const c_compose_env& env);
  // Root only: paints every visible node of the level into dst, which the
  // caller has given a block: over what it holds (the background), or, given
  // under (which has a block), over under: the first layer painted reads
  // under and writes dst, and dst becomes a copy of under where no layer
  // paints. With env.source the folder tiles are left as they are.
  void composite_tile(Pic* picture, t_tile<64, pixel_bytes>* dst, int col, int row,
                      const c_compose_env& env, const t_tile<64, pixel_bytes>* under = nullptr);

  // Asks for the records this node and everything under it read and write to
  // compose tile (col, row): the change counters and the tile records of the
  // layer and its mask. Every layer keeps them in arrays of its
  // own, so composing a tile meets dozens of cache misses one after another;
  // asked for together ahead of it, they arrive at once.
  void prefetch_records(int col, int row) const;

  // The same with the picture's tile manager and the "blend" pool.
  void update_tile(Pic* picture, int col, int row);
  void composite_tile(Pic* picture, t_tile<64, pixel_bytes>* dst, int col, int row);

  LayerNode* target = nullptr;  // blended into this; for a clipped layer its base
  Layer* layer = nullptr;       // null for the root
  ptrvector<LayerNode> clipped;  // clipped to this node, bottom first
  ptrvector<LayerNode> level;    // blended into this node, bottom first
  ptrvector<LayerNode> owned;    // children, top first; deleted with the node
};

// One layer run painted on the pool: blend_layer_run_faded with the layer's
// opacity and key.
class c_blend_tile : public c_task {
public:
  c_blend_tile(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride,
               int count, Layer* layer)
      : dst(dst), src(src), alpha(alpha), alpha_stride(alpha_stride), count(count),
        layer(layer) {}
  ~c_blend_tile() override = default;
  void run() override;

  uint8_t* dst;
  const uint8_t* src;
  const uint8_t* alpha;
  int32_t alpha_stride;
  int32_t count;
  Layer* layer;
};

// Queues the run as one c_blend_tile (kept on this frame) and runs the batch.
void queue_blend_tasks(c_task_mgr* pool, uint8_t* dst, const uint8_t* src,
                       const uint8_t* alpha, int alpha_stride, int count, Layer* layer);

// The floating objects of the picture (the floating selection and the
// transform image) that float over the layer; returns how many (0 … 2).
int floats_over(Pic* picture, const Layer* layer, const ImageObject* out[2]);

// The layer's tile at (col, row) as the layer shows: `tile` (its raster or
// render tile, or null for none) with the floating objects over the layer
// laid on it, in the order the compositor lays them. Where none covers the
// tile, `tile` itself; else `scratch`, which then holds a block from mgr that
// its owner releases.
t_tile<64, pixel_bytes>* lay_floats_over(Pic* picture, const Layer* layer, t_tile<64, pixel_bytes>* tile, int col,
                                         int row, TileMgr* mgr, t_tile<64, pixel_bytes>* scratch);

// The layer's tile as compositing reads it once its render cache is current:
// the cache tile when it has a block, else the raster tile.
t_tile<64, pixel_bytes>* rendered_tile(Layer* layer, int col, int row);

}  // namespace paint
