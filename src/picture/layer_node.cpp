#include "picture/layer_node.h"

#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/layer_mask.h"
#include "picture/layer_tiles_info.h"
#include "picture/pic.h"
#include "raster/blend/blend_layer_run.h"
#include "raster/blend/blend_run.h"
#include "picture/image_object.h"
#include "raster/tiles/masked_tile.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"

namespace paint {

namespace {

// Scratch tiles of one compositing step. Their blocks go back on exit to the
// manager's free list, which hands out the last returned first: the next step
// takes the same blocks while they are still in the cache.
struct scratch_tiles {
  TileMgr* mgr;
  t_tile<64, pixel_bytes> group;  // the clip group composed for this step
  t_tile<64, pixel_bytes> floated;
  t_tile<64, pixel_bytes> masked;
  t_tile<64, pixel_bytes> folder;  // a folder composed afresh (c_compose_env::source)
  explicit scratch_tiles(TileMgr* mgr) : mgr(mgr) {}
  ~scratch_tiles() {
    mgr->release_tile(&group);
    mgr->release_tile(&floated);
    mgr->release_tile(&masked);
    mgr->release_tile(&folder);
  }
  scratch_tiles(const scratch_tiles&) = delete;
  scratch_tiles& operator=(const scratch_tiles&) = delete;
};

// The source with the floating objects over the layer laid on it (none for a
// composition from a tile source) and seen through the layer mask.
const t_tile<64, pixel_bytes>* prepare_source(Pic* picture, Layer* layer, t_tile<64, pixel_bytes>* src, int col,
                                    int row, scratch_tiles& scratch, const c_compose_env& env) {
  t_tile<64, pixel_bytes>* tile =
      env.source ? src : lay_floats_over(picture, layer, src, col, row, scratch.mgr, &scratch.floated);
  const t_tile<64, 1>* mask_tile = nullptr;
  uint8_t fill = 255;
  if (layer->mask) {
    mask_tile = layer->mask->tiles->tile_at(col, row);
    fill = layer->mask->fill_value;
  }
  if (!tile) return nullptr;
  return masked_tile(tile, mask_tile, fill, &scratch.masked, scratch.mgr);
}

// The tile source's tile for the layer, or null. The composition never
// writes a layer's tile; the compositor's steps take it as they take the
// layers' own.
t_tile<64, pixel_bytes>* sourced_tile(const c_compose_env& env, Layer* layer, int col, int row) {
  return env.source ? const_cast<t_tile<64, pixel_bytes>*>(env.source->tile_at(layer, col, row)) : nullptr;
}

t_tile<64, pixel_bytes>* render_tile(Layer* layer, int col, int row, const c_compose_env& env) {
  if (t_tile<64, pixel_bytes>* t = sourced_tile(env, layer, col, row)) return t;
  return env.rendered ? rendered_tile(layer, col, row) : layer->get_render_tile(col, row);
}

t_tile<64, pixel_bytes>* source_tile(Pic* picture, LayerNode* node, int col, int row, const c_compose_env& env,
                                     scratch_tiles& scratch);

// The visible children of a folder's node composed over clear pixels into
// out, as LayerNode::update_tile composes the folder's tile; out without a
// block when none paints there.
void compose_folder(Pic* picture, LayerNode* node, int col, int row, const c_compose_env& env,
                    t_tile<64, pixel_bytes>* out) {
  bool painted = false;
  for (int i = 0; i < node->level.size(); i++) {
    LayerNode* child = node->level[i];
    if (!child->layer->visible) continue;
    scratch_tiles scratch(env.mgr);
    const t_tile<64, pixel_bytes>* src =
        prepare_source(picture, child->layer, source_tile(picture, child, col, row, env, scratch), col, row, scratch, env);
    t_tile_r<64, pixel_bytes> in(src);
    if (!in.data) continue;
    if (!painted) {
      out->kind = tile_kind_full;
      out->state = tile_raw;
      env.mgr->alloc_tile(out);
    }
    t_tile_w<64, pixel_bytes> o(out);
    if (painted)
      blend_tile_by_layer_faded(o.data, in.data, child->layer->blend_key, child->layer->effective_opacity,
                                child->layer->blend_func);
    else
      blend_tile_by_layer_faded_over_clear(o.data, in.data, child->layer->blend_key,
                                           child->layer->effective_opacity, child->layer->blend_func);
    painted = true;
  }
}

// The node's own tile: the tile source's, a folder's composed afresh into
// scratch for a composition from a source, else its layer tile.
t_tile<64, pixel_bytes>* node_tile(Pic* picture, LayerNode* node, int col, int row, const c_compose_env& env,
                                   scratch_tiles& scratch) {
  if (!env.source) return node->layer_tile(col, row);
  if (t_tile<64, pixel_bytes>* t = sourced_tile(env, node->layer, col, row)) return t;
  if (!node->layer->is_folder()) return node->layer_tile(col, row);
  compose_folder(picture, node, col, row, env, &scratch.folder);
  return &scratch.folder;
}

// What the node paints at the tile before its mask and floating objects: its
// layer tile, or with layers clipped to it the clip group, composed into the
// step's scratch. The group is used once, right where it is made: kept as a
// cache it cost a tile written out and read back per base, and a block per
// tile and base, to spare a few kernel runs when only something else changed.
t_tile<64, pixel_bytes>* source_tile(Pic* picture, LayerNode* node, int col, int row, const c_compose_env& env,
                                     scratch_tiles& scratch) {
  t_tile<64, pixel_bytes>* base = node_tile(picture, node, col, row, env, scratch);
  if (node->clipped.empty() || !t_tile<64, pixel_bytes>::has_data(base)) return base;
  t_tile<64, pixel_bytes>* group = &scratch.group;
  scratch.mgr->alloc_tile(group);
  copy_tile(group, base);
  t_tile_w<64, pixel_bytes> out(group);
  for (int i = 0; i < node->clipped.size(); i++) {
    Layer* over = node->clipped[i]->layer;
    if (!over->effective_visible) continue;
    scratch_tiles over_scratch(scratch.mgr);
    t_tile<64, pixel_bytes>* over_tile = env.source && over->is_folder()
                                             ? node_tile(picture, node->clipped[i], col, row, env, over_scratch)
                                             : render_tile(over, col, row, env);
    const t_tile<64, pixel_bytes>* src = prepare_source(picture, over, over_tile, col, row, over_scratch, env);
    t_tile_r<64, pixel_bytes> in(src);
    if (!in.data) continue;
    blend_layer_run_faded(out.data, in.data, in.data + pixel_format::alpha, pixel_bytes, 64 * 64,
                          over->effective_opacity, over->blend_key, over->blend_func);
  }
  return group;
}

}  // namespace

int floats_over(Pic* picture, const Layer* layer, const ImageObject* out[2]) {
  int n = 0;
  if (picture->floating && picture->floating->layer == layer) out[n++] = picture->floating;
  if (picture->transform_float && picture->transform_float->layer == layer)
    out[n++] = picture->transform_float;
  return n;
}

t_tile<64, pixel_bytes>* lay_floats_over(Pic* picture, const Layer* layer, t_tile<64, pixel_bytes>* tile, int col,
                                         int row, TileMgr* mgr, t_tile<64, pixel_bytes>* scratch) {
  const ImageObject* objects[2];
  const int n = floats_over(picture, layer, objects);
  for (int i = 0; i < n; i++) {
    // The first object copies the tile into the scratch tile; later ones
    // composite over the scratch in place.
    t_tile<64, pixel_bytes>* under = tile ? tile : scratch;
    tile = composite_float_object(mgr, scratch, under, col, row, *objects[i]);
  }
  return tile;
}

t_tile<64, pixel_bytes>* rendered_tile(Layer* layer, int col, int row) {
  t_tile<64, pixel_bytes>* cached = layer->image->cache->tile_at(col, row);
  if (t_tile<64, pixel_bytes>::has_data(cached)) return cached;
  return layer->get_tile(col, row);
}

LayerNode::~LayerNode() {
  for (int i = 0; i < owned.size(); i++) delete owned[i];
  owned.resize(0);
  level.resize(0);
  clipped.resize(0);
}

void LayerNode::mark_tile_changed(int col, int row, int flag) {
  if (!layer) return;
  layer->tiles_info->at(col, row).change_count++;
  if (target && target->layer) target->layer->mark_tile_changed(col, row, flag);
}

t_tile<64, pixel_bytes>* LayerNode::layer_tile(int col, int row) {
  t_tile<64, pixel_bytes>* view = layer->get_view_tile(col, row);
  if (t_tile<64, pixel_bytes>::has_data(view)) return view;
  return layer->get_tile(col, row);
}

bool LayerNode::has_tile_content(Pic* picture, int col, int row) {
  if (layer) {
    const ImageObject* objects[2];
    const int n = floats_over(picture, layer, objects);
    const int x = col * 64, y = row * 64;
    for (int i = 0; i < n; i++) {
      const int corners[4][2] = {{x, y}, {x + 63, y}, {x, y + 63}, {x + 63, y + 63}};
      for (const auto& c : corners)
        if (t_tile<64, pixel_bytes>::has_data(object_tile_at(*objects[i], c[0], c[1]))) return true;
    }
  }
  if (level.empty()) {
    if (!layer) return false;
    return t_tile<64, pixel_bytes>::has_data(layer->get_view_tile(col, row)) ||
           t_tile<64, pixel_bytes>::has_data(layer->get_tile(col, row));
  }
  for (int i = 0; i < level.size(); i++)
    if (level[i]->has_tile_content(picture, col, row)) return true;
  return false;
}

void LayerNode::prefetch_records(int col, int row) const {
  if (layer) {
    __builtin_prefetch(&layer->tiles_info->at(col, row), 1);
    __builtin_prefetch(layer->image->tiles->tile_at(col, row));
    if (layer->image->cache->columns > 0) __builtin_prefetch(layer->image->cache->tile_at(col, row));
    if (layer->mask) __builtin_prefetch(layer->mask->tiles->tile_at(col, row));
  }
  for (int i = 0; i < level.size(); i++) level[i]->prefetch_records(col, row);
  for (int i = 0; i < clipped.size(); i++) clipped[i]->prefetch_records(col, row);
}

void LayerNode::update_tile(Pic* picture, int col, int row, const c_compose_env& env) {
  if (!layer || !layer->effective_visible || env.source) return;
  const ImageObject* objects[2];
  if (layer->is_folder() && floats_over(picture, layer, objects) > 0) return;
  if (!env.rendered) layer->get_render_tile(col, row);
  LayerTileInfo& info = layer->tiles_info->at(col, row);
  if (info.composed_count >= info.change_count) return;

  t_tile<64, pixel_bytes>* own = layer->get_tile(col, row);
  if (level.empty()) {
    // An empty folder is transparent here; a plain layer keeps its pixels.
    if (layer->is_folder()) env.mgr->release_tile(own);
  } else {
    for (int i = 0; i < level.size(); i++)
      if (level[i]->layer->visible) level[i]->update_tile(picture, col, row, env);
    if (has_tile_content(picture, col, row)) {
      env.mgr->alloc_tile(own);
      t_tile_w<64, pixel_bytes> out(own);
      // The tile starts clear: the first child painted is composited onto
      // clear pixels without their being written first.
      bool painted = false;
      for (int i = 0; i < level.size(); i++) {
        LayerNode* child = level[i];
        // Folder tiles choose their children by the layer's own flag, so a
        // hidden pass-through folder inside still shows its contents here.
        if (!child->layer->visible) continue;
        scratch_tiles scratch(env.mgr);
        const t_tile<64, pixel_bytes>* src = prepare_source(
            picture, child->layer, source_tile(picture, child, col, row, env, scratch), col, row, scratch, env);
        if (!t_tile<64, pixel_bytes>::has_data(src)) continue;
        t_tile_r<64, pixel_bytes> in(src);
        if (!in.data) continue;
        if (painted)
          blend_tile_by_layer_faded(out.data, in.data, child->layer->blend_key, child->layer->effective_opacity,
                                    child->layer->blend_func);
        else
          blend_tile_by_layer_faded_over_clear(out.data, in.data, child->layer->blend_key,
                                               child->layer->effective_opacity, child->layer->blend_func);
        painted = true;
      }
      if (!painted) std::fill(out.data, out.data + t_tile<64, pixel_bytes>::raw_size, uint8_t(0));
    } else {
      env.mgr->release_tile(own);
    }
  }
  for (int i = 0; i < clipped.size(); i++)
    if (clipped[i]->layer->visible) clipped[i]->update_tile(picture, col, row, env);
  info.composed_count = info.change_count;
}

void LayerNode::composite_tile(Pic* picture, t_tile<64, pixel_bytes>* dst, int col, int row,
                               const c_compose_env& env, const t_tile<64, pixel_bytes>* under) {
  for (int i = 0; i < level.size(); i++) level[i]->update_tile(picture, col, row, env);
  for (int i = 0; i < level.size(); i++) {
    LayerNode* node = level[i];
    if (!node->layer->effective_visible) continue;
    scratch_tiles scratch(env.mgr);
    const t_tile<64, pixel_bytes>* src = prepare_source(picture, node->layer, source_tile(picture, node, col, row, env, scratch),
                                                        col, row, scratch, env);
    t_tile_r<64, pixel_bytes> in(src);
    if (!in.data) continue;
    if (under && !env.pool) {
      // The first layer painted reads what is under it from under, which
      // saves copying under into dst first.
      t_tile_r<64, pixel_bytes> below(under);
      if (below.data) {
        t_tile_w<64, pixel_bytes> out(dst);
        if (!out.data) return;
        blend_layer_run_faded_onto(out.data, below.data, in.data, in.data + pixel_format::alpha, pixel_bytes,
                                   64 * 64, node->layer->effective_opacity, node->layer->blend_key,
                                   node->layer->blend_func);
        under = nullptr;
        continue;
      }
    }
    if (under) {
      copy_tile(dst, under);
      under = nullptr;
    }
    t_tile_w<64, pixel_bytes> out(dst);
    if (!out.data) return;
    // Layers are painted strictly one after another: the pool is drained
    // before the next layer's run starts.
    if (env.pool)
      queue_blend_tasks(env.pool, out.data, in.data, in.data + pixel_format::alpha, pixel_bytes, 64 * 64,
                        node->layer);
    else
      blend_layer_run_faded(out.data, in.data, in.data + pixel_format::alpha, pixel_bytes, 64 * 64,
                            node->layer->effective_opacity, node->layer->blend_key, node->layer->blend_func);
  }
  if (under) copy_tile(dst, under);
}

void LayerNode::update_tile(Pic* picture, int col, int row) {
  c_compose_env env;
  env.mgr = picture->tile_mgr;
  update_tile(picture, col, row, env);
}

void LayerNode::composite_tile(Pic* picture, t_tile<64, pixel_bytes>* dst, int col, int row) {
  c_compose_env env;
  env.mgr = picture->tile_mgr;
  env.pool = get_task_mgr("blend");
  composite_tile(picture, dst, col, row, env);
}

void c_blend_tile::run() {
  blend_layer_run_faded(dst, src, alpha, alpha_stride, count, layer->effective_opacity, layer->blend_key,
                        layer->blend_func);
}

void queue_blend_tasks(c_task_mgr* pool, uint8_t* dst, const uint8_t* src, const uint8_t* alpha,
                       int alpha_stride, int count, Layer* layer) {
  c_blend_tile task(dst, src, alpha, alpha_stride, count, layer);
  task.keep = 1;
  pool->add_task(&task);
  pool->run();
}

}  // namespace paint
