// Visibility edits with the dress-up assist.
#include <memory>

#include "base/settings/param_registry.h"
#include "picture/tree/kisekae_names.h"
#include "picture/layer.h"
#include "picture/layer_edit.h"
#include "picture/layer_list.h"
#include "picture/pic.h"
#include "picture/ports/pic_listener.h"
#include "picture/ports/plugin_notify.h"
#include "platform/core/errors.h"

namespace paint {

namespace {

// "着せ替え補助": showing a dress-up item hides the rest of its group.
constexpr int dressup_assist_param = 30630;

bool dressup_assist_on() { return get_param_bool(dressup_assist_param); }

// Runs refresh_layer_tiles while the old value still stands; finish_layers_visible runs it again
// after the rebuild. Only the layer goes into the record here, not its old value, since
// apply_layers_visible goes back by inverting.
void switch_layer(Pic* picture, UndoLayersVisible& record, Layer* layer, int value) {
  record.layers.push_back(layer);
  picture->refresh_layer_tiles(layer);
  layer->visible = uint8_t(value);
}

// The "=item" layers take the value, the "!item" layers its opposite.
void apply_dressup_links(Pic* picture, UndoLayersVisible& record, const std::string& item,
                         int value) {
  ptrvector<Layer>& list = picture->layers->layers;
  for (int i = 0; i < list.size(); i++) {
    Layer* l = list[i];
    if (l->name == "=" + item) {
      if (l->visible != value) switch_layer(picture, record, l, value);
    } else if (l->name == "!" + item) {
      // The target here is !value, so a layer equal to value is the one to switch. With item "hat"
      // and value 1, a visible "!hat" is hidden, while one already hidden stays out of the record.
      if (l->visible == value) switch_layer(picture, record, l, !value);
    }
  }
}

// The common finish of the several-layer forms.
void finish_layers_visible(Pic* picture, UndoLayersVisible& record) {
  // The rebuild comes first because it works out the effective visibility, which the second
  // refresh and the listeners should find up to date.
  picture->rebuild_layer_tree();
  for (int i = 0; i < record.layers.size(); i++) picture->refresh_layer_tiles(record.layers[i]);
  for (int i = 0; i < record.layers.size(); i++) {
    Layer* l = record.layers[i];
    picture->for_each_listener(
        [&](PicListener* listener) { listener->layer_changed(l, layer_change_visible); });
    notify_plugins_layer_changed(l->id, layer_change_visible);
  }
  picture->end_stroke();
}

using name_part = std::string (*)(const std::string&);

// Callers pass a layer whose group name is not empty; with an empty one, every layer outside a
// group would match. With hat and cap in one group, showing hat turns "=hat" on and "!hat" off,
// then hides a visible cap, turning "=cap" off and "!cap" on.
UndoData* show_item(Pic* picture, Layer* layer, name_part group_of, name_part item_of) {
  const std::string group = group_of(layer->name);
  auto record = std::make_unique<UndoLayersVisible>();
  apply_dressup_links(picture, *record, item_of(layer->name), 1);
  switch_layer(picture, *record, layer, 1);
  ptrvector<Layer>& list = picture->layers->layers;
  for (int i = 0; i < list.size(); i++) {
    Layer* l = list[i];
    // Members already hidden are skipped, so their linked layers keep their present state.
    if (l == layer || !l->visible || group_of(l->name) != group) continue;
    apply_dressup_links(picture, *record, item_of(l->name), 0);
    switch_layer(picture, *record, l, 0);
  }
  finish_layers_visible(picture, *record);
  return record.release();
}

}  // namespace

void c_layer_edit::set_visible(Layer* layer, int value) {
  if (!layer || value == layer->visible) return;
  if (picture->floating) picture->commit_float();
  picture->push_undo(apply_visible(layer, value));
}

// Only the value 1 takes the dress-up path; hiding a layer leaves the rest of its group alone. The
// ordinary group is tried before the random one.
UndoData* c_layer_edit::apply_visible(Layer* layer, int value) {
  if (!layer) throw_error();
  if (dressup_assist_on() && value == 1) {
    if (!kisekae_group_name(layer->name).empty())
      return show_item(picture, layer, kisekae_group_name, kisekae_item_name);
    if (!kisekae_random_group_name(layer->name).empty())
      return show_item(picture, layer, kisekae_random_group_name, kisekae_random_item_name);
  }
  const uint8_t previous = layer->visible;
  picture->refresh_layer_tiles(layer);
  layer->visible = uint8_t(value);
  picture->after_structure_change(
      layer,
      [&] {
        picture->for_each_listener(
            [&](PicListener* l) { l->layer_changed(layer, layer_change_visible); });
      },
      [&] { notify_plugins_layer_changed(layer->id, layer_change_visible); });
  // Null means that no new record is needed, so set_visible may hand null to push_undo.
  if (undo_top_merges<UndoLayerVisible>(picture->undo_stack, layer)) return nullptr;
  return new UndoLayerVisible(layer, previous);
}

// Inverts each listed layer, so applying the returned record restores the former state: 1, 0, 1
// becomes 0, 1, 0 and then 1, 0, 1 again. The dress-up links are not followed here.
UndoData* c_layer_edit::apply_layers_visible(const ptrvector<Layer>& list) {
  auto record = std::make_unique<UndoLayersVisible>();
  for (int i = 0; i < list.size(); i++) {
    Layer* l = list.at(i);
    switch_layer(picture, *record, l, !l->visible);
  }
  finish_layers_visible(picture, *record);
  return record.release();
}

}  // namespace paint
