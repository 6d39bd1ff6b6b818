// The picture's layer tree, current and sub-current layers, and the layers it
// creates.
#include <memory>

#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/layer_node.h"
#include "picture/tree/layer_tree.h"
#include "picture/undo/new_layer_records.h"
#include "picture/pic.h"
#include "picture/compose/pic_compose.h"
#include "picture/ports/pic_listener.h"
#include "picture/ports/plugin_notify.h"
#include "raster/surface/paper.h"

namespace paint {

namespace {


}  // namespace

// The old tree is deleted only after the build returns, when every layer's node already belongs to
// the new tree.
void Pic::rebuild_layer_tree() {
  LayerNode* fresh = build_layer_tree(this);
  delete root;
  root = fresh;
}

void Pic::set_current_layer(Layer* layer) {
  // The change is silently refused while an operation runs, for the layer that is already current,
  // and for one outside the list.
  if (operation_id != 0 || layer == current_layer || index_of_layer(layer) < 0) return;
  // A floating selection is dropped into its layer first.
  if (floating) commit_float();
  Layer* previous = current_layer;
  current_layer = layer;
  announce_current_layer(previous);
}

// Expects current_layer to be set already. The paper is reset before listeners and plug-ins hear
// of the change.
void Pic::announce_current_layer(Layer* previous) {
  Layer* layer = current_layer;
  paper->reset_for_layer(layer);
  for_each_listener([&](PicListener* l) { l->current_layer_changed(layer, previous); });
  notify_plugins_current_layer_changed(plugin_layer_id(layer), plugin_layer_id(previous));
  // When only the current layer is shown, switching it can change the whole image, so every tile
  // is recomposed.
  if (show_current_only) {
    mark_all_tiles();
    recompose_all(this, 2);
  }
}

// Unlike set_current_layer, this has no early return: the same layer, or null from a failed cast,
// is stored and announced too.
void Pic::set_sub_current_layer(Layer* layer) {
  Layer* previous = sub_layer;
  sub_layer = layer;
  for_each_listener([&](PicListener* l) { l->sub_current_layer_changed(layer, previous); });
  notify_plugins_sub_current_layer_changed(plugin_layer_id(layer), plugin_layer_id(previous));
  // The work surface reloads the new layer's alpha where it needs it.
  region_update(0, 0, width, height);
}

void Pic::set_show_current_layer_only(bool flag) {
  show_current_only = flag;
  mark_all_tiles();
  recompose_all(this, 2);
}

// Only lists and names the layer. The tree, the listeners and the undo record are left to the
// caller, as new_layer does them.
Layer* Pic::new_layer_plain(int index) {
  Layer* layer = layers->new_layer(index);
  layer->name = layers->default_layer_name();
  return layer;
}

Layer* Pic::new_layer(int index) {
  // A stroke still open ends first, so that the new layer can become current.
  finish_operation();
  Layer* layer = new_layer_plain(index);
  rebuild_layer_tree();
  for_each_listener([&](PicListener* l) { l->layer_added(layer); });
  // current_layer has not been switched to the new layer here, so the record remembers the one to
  // return to.
  push_undo(new UndoNewLayer(layer, current_layer));
  return layer;
}

void Pic::set_item_value(Layer* layer, int kind) {
  layer->kind = kind;
  for_each_listener([&](PicListener* l) { l->item_value_changed(layer); });
  notify_plugins_folder_state_changed(layer->id);
}

namespace {

// Gives null for a null pointer or a CLayer that is not a Layer, and the forwarding methods below
// pass that null on.
Layer* as_layer(CLayer* layer) { return dynamic_cast<Layer*>(layer); }

}  // namespace

void Pic::set_current_clayer(CLayer* layer) { set_current_layer(as_layer(layer)); }
void Pic::set_sub_current_clayer(CLayer* layer) { set_sub_current_layer(as_layer(layer)); }
void Pic::select_from_clayer(CLayer* layer, bool add) { select_from_layer(as_layer(layer), add); }
void Pic::subtract_clayer_from_selection(CLayer* layer) {
  subtract_layer_from_selection(as_layer(layer));
}
CLayer* Pic::new_clayer(int index) { return new_layer(index); }

std::string get_layer_name(Layer* layer) { return layer ? layer->name : std::string(); }

bool pic_operation_running(CPicture* picture) {
  return picture && picture->operation_object != nullptr;
}

// Reads the layer's own flag, not the effective visibility from the tree build, so a layer inside
// a hidden folder can still count as visible.
bool is_current_layer_visible(Pic* picture) {
  return picture && picture->current_layer && picture->current_layer->visible;
}

// The result points into the picture, so it must not be used after the picture is gone.
c_layer_edit* get_layer_edit(Pic* picture) { return picture ? &picture->layer_edit : nullptr; }

}  // namespace paint
