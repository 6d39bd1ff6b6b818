#include "picture/layer_edit.h"

#include "picture/layer.h"
#include "picture/pic.h"
#include "picture/pic_listener.h"
#include "picture/plugin_notify.h"
#include "platform/core/errors.h"

namespace paint {

void c_layer_edit::set_opacity(Layer* layer, int value, void*) {
  if (!layer || value == layer->opacity) return;
  // A floating selection is dropped into its layer first: plugs in with the
  // floating selection.
  picture->push_undo(apply_opacity(layer, value));
}

UndoData* c_layer_edit::apply_opacity(Layer* layer, int value) {
  if (!layer) throw_error();  // only a damaged record gets here
  const int32_t previous = layer->opacity;
  layer->opacity = uint8_t(value);
  layer->update_opacity_table();
  // The tree rebuild derives the effective opacity; the layer's tiles are
  // marked before anyone hears of the change.
  picture->after_structure_change(
      layer,
      [&] {
        picture->for_each_listener(
            [&](PicListener* l) { l->layer_changed(layer, layer_change_opacity); });
      },
      [&] { notify_plugins_layer_changed(layer->id, layer_change_opacity); });
  if (undo_top_merges<UndoLayerOpacity>(picture->undo_stack, layer)) return nullptr;
  return new UndoLayerOpacity(layer, previous);
}

}  // namespace paint
