#include "picture/tree/layer_tree.h"

#include <memory>

#include "base/settings/kvconfig.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/layer_node.h"
#include "picture/undo/new_layer_records.h"
#include "picture/pic.h"
#include "picture/ports/pic_listener.h"

namespace paint {

namespace {

// One level of the tree: the layers from index i down to the end layer that
// closes the level (or the bottom of the list). Pass-through folders hand
// their scale, visibility and clipping down and add their children to the
// same parent node.
void build_level(LayerNode* parent, ptrvector<Layer>& layers, int& i, int scale, bool visible,
                 bool clipping) {
  while (i >= 0) {
    Layer* layer = layers[i];
    layer->effective_opacity = uint8_t(scale * layer->opacity / 255);
    layer->effective_visible = visible && layer->visible;
    layer->update_opacity_table();
    layer->effective_group = layer->group_prev || clipping;
    if (!layer->is_folder()) {
      if (layer->is_folder_end()) {
        i--;
        return;
      }
      layer->node = new LayerNode(layer);
      parent->owned.push_back(layer->node);
      i--;
    } else if (layer->pass_through) {
      i--;
      build_level(parent, layers, i, scale * layer->opacity / 255, visible && layer->visible,
                  clipping || layer->group_prev);
    } else {
      layer->node = new LayerNode(layer);
      parent->owned.push_back(layer->node);
      i--;
      build_level(layer->node, layers, i, 255, true, false);
    }
  }
}

// Children first; then the bottom child is a base, and every later child
// either clips to the nearest base below it or becomes the next base.
void link_node(Pic* picture, LayerNode* node) {
  for (int k = 0; k < node->owned.size(); k++) link_node(picture, node->owned[k]);
  LayerNode* base = nullptr;
  for (int k = node->owned.size() - 1; k >= 0; k--) {
    LayerNode* child = node->owned[k];
    if (base && child->layer->effective_group) {
      base->clipped.push_back(child);
      child->target = base;
    } else {
      base = child;
      node->level.push_back(child);
      child->target = node;
    }
  }
  for (int k = 0; k < node->owned.size(); k++)
    if (node->owned[k]->layer) picture->refresh_layer_tiles(node->owned[k]->layer);
}

}  // namespace

LayerNode* build_layer_tree(Pic* picture) {
  ptrvector<Layer>& layers = picture->layers->layers;
  const int n = layers.size();
  picture->max_folder_depth = 0;
  for (int i = 0; i < n; i++) {
    layers[i]->parent = nullptr;
    layers[i]->node = nullptr;
  }

  ptrvector<Layer> folders;
  folders.push_back(nullptr);
  int depth = 0;
  for (int i = n - 1; i >= 0; i--) {
    Layer* layer = layers[i];
    layer->level = depth;
    layer->parent = folders.back();
    if (layer->is_folder()) {
      depth++;
      if (depth > picture->max_folder_depth) picture->max_folder_depth = depth;
      folders.push_back(layer);
    } else if (layer->is_folder_end()) {
      depth--;
      if (folders.size() > 1) folders.pop_back();
    }
  }

  auto root = std::make_unique<LayerNode>(nullptr);
  int index = n - 1;
  build_level(root.get(), layers, index, 255, true, false);
  link_node(picture, root.get());

  for (int i = n - 1; i >= 0; i--) {
    Layer* layer = layers[i];
    bool open = true;
    for (Layer* p = layer->parent; p; p = p->parent)
      if (p->is_close_folder()) open = false;
    layer->in_open_folders = open;
    layer->shown = open && !layer->is_folder_end();
  }

  // A layer that now blends into another target than before shows its
  // change in both the old and the new place.
  ptrvector<Layer> targets;
  for (int i = 0; i < n; i++) {
    Layer* layer = layers[i];
    LayerNode* target = layer->node ? layer->node->target : nullptr;
    Layer* t = target ? target->layer : nullptr;
    if (i >= picture->last_targets.size() || picture->last_targets[i] != t) {
      if (t) picture->refresh_layer_tiles(t);
      picture->refresh_layer_tiles(layer);
    }
    targets.push_back(t);
  }
  picture->last_targets = targets;
  return root.release();
}

Layer* find_shown_layer(Pic* picture, int index) {
  ptrvector<Layer>& layers = picture->layers->layers;
  if (layers.empty()) return nullptr;
  for (int i = index < 0 ? 0 : index; i < layers.size(); i++)
    if (layers[i]->shown) return layers[i];
  return layers.back();
}

Layer* find_folder_end(Pic* picture, Layer* folder) {
  ptrvector<Layer>& layers = picture->layers->layers;
  int i = layers.index_of(folder);
  if (i < 0) return nullptr;
  int count = 1;
  while (count > 0 && i > 0) {
    i--;
    if (layers[i]->is_folder()) count++;
    if (layers[i]->is_folder_end()) count--;
  }
  return layers[i];
}

Layer* new_folder(Pic* picture, int index) {
  picture->finish_operation();  // a stroke still open ends, so that the folder can become current
  c_layer_list* list = picture->layers;
  auto folder = std::make_unique<Layer>(picture);
  folder->name = list->default_folder_name();
  folder->kind = layer_kind_open_folder;
  auto end = std::make_unique<Layer>(picture);
  end->name = folder_end_name;
  end->kind = layer_kind_folder_end;
  std::string mode = get_kvconfig_string("layer_folder_default_layer_mode", "pass");
  if (mode == "pass" || mode == "通過") {
    folder->blend_key = blend_keys::pass;
    folder->pass_through = 1;
  }
  list->layers.insert(index, folder.get());
  Layer* f = folder.release();
  list->layers.insert(index, end.get());
  Layer* e = end.release();

  picture->rebuild_layer_tree();
  picture->for_each_listener([&](PicListener* l) { l->layer_added(f); });
  auto record = std::make_unique<UndoNewLayer2>();
  record->layers.push_back(f);
  record->layers.push_back(e);
  record->current = picture->current_layer;
  picture->push_undo(record.release());
  return f;
}

}  // namespace paint
