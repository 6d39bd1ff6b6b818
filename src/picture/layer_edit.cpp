#include "picture/layer_edit.h"

#include "base/settings/config_file.h"
#include "base/settings/tool_params.h"
#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/pic.h"
#include "picture/ports/pic_listener.h"
#include "picture/ports/plugin_notify.h"
#include "platform/core/errors.h"
#include "raster/blend/blend_key.h"
#include "raster/surface/paper.h"

namespace paint {

namespace {

void tell_listeners(Pic* picture, Layer* layer, int code) {
  picture->for_each_listener([&](PicListener* l) { l->layer_changed(layer, code); });
}

// The fixed finish of an edit the composition depends on: tree, tile marks,
// listeners, plug-ins, then the pending stroke.
void finish_edit(Pic* picture, Layer* layer, int code) {
  picture->after_structure_change(
      layer, [&] { tell_listeners(picture, layer, code); },
      [&] { notify_plugins_layer_changed(layer->id, code); });
}

}  // namespace

// set_opacity, set_blend_mode and set_visible drop a floating selection into
// its layer before they change anything, and set_color ends an open stroke
// too; every other push but those of the layer moves and the clipping drops
// it (Pic::push_undo), before its record goes on the stack.

void c_layer_edit::set_opacity(Layer* layer, int value, void*) {
  if (!layer || value == layer->opacity) return;
  if (picture->floating) picture->commit_float();
  picture->push_undo(apply_opacity(layer, value));
}

UndoData* c_layer_edit::apply_opacity(Layer* layer, int value) {
  if (!layer) throw_error();  // only a damaged record gets here
  const int32_t previous = layer->opacity;
  layer->opacity = uint8_t(value);
  layer->apd_opacity = -1;  // the .apd value no longer matches
  layer->update_opacity_table();
  // The tree rebuild derives the effective opacity.
  finish_edit(picture, layer, layer_change_opacity);
  if (undo_top_merges<UndoLayerOpacity>(picture->undo_stack, layer)) return nullptr;
  return new UndoLayerOpacity(layer, previous);
}

void c_layer_edit::set_blend_mode(Layer* layer, uint32_t key, c_blend_func_data* func) {
  if (!layer || (key == layer->blend_key && func == layer->blend_func)) return;
  if (picture->floating) picture->commit_float();
  picture->push_undo(apply_blend_mode(layer, key, func));
}

UndoData* c_layer_edit::apply_blend_mode(Layer* layer, uint32_t key, c_blend_func_data* func) {
  if (!layer) throw_error();
  const uint32_t previous_key = layer->blend_key;
  c_blend_func_data* previous_func = layer->blend_func;
  layer->blend_key = key;
  layer->blend_func = func;
  const uint8_t pass = key == blend_keys::pass;
  if (pass != layer->pass_through) {
    // A folder entering or leaving pass-through changes the tree.
    layer->pass_through = pass;
    finish_edit(picture, layer, layer_change_blend_mode);
  } else {
    picture->refresh_layer_tiles(layer);
    tell_listeners(picture, layer, layer_change_blend_mode);
    notify_plugins_layer_changed(layer->id, layer_change_blend_mode);
    picture->end_stroke();
  }
  if (undo_top_merges<UndoLayerBlendMode>(picture->undo_stack, layer)) return nullptr;
  return new UndoLayerBlendMode(layer, previous_key, previous_func);
}

void c_layer_edit::set_group_prev(Layer* layer, int value) {
  if (!layer || value == layer->group_prev) return;
  picture->push_undo(apply_group_prev(layer, value));
}

UndoData* c_layer_edit::apply_group_prev(Layer* layer, int value) {
  if (!layer) throw_error();
  const uint8_t previous = layer->group_prev;
  layer->group_prev = uint8_t(value);
  // Clip groups change: no composed tile can be kept.
  for (int row = 0; row < picture->tile_rows; row++)
    for (int col = 0; col < picture->tile_cols; col++)
      picture->tiles_info->at(col, row).composite_counter = 0;
  finish_edit(picture, layer, layer_change_clipping);
  if (undo_top_merges<UndoLayerGroupPrev>(picture->undo_stack, layer)) return nullptr;
  return new UndoLayerGroupPrev(layer, previous);
}

void c_layer_edit::set_name(Layer* layer, const std::string& text) {
  if (!layer) return;
  picture->push_undo(apply_name(layer, text));
}

UndoData* c_layer_edit::apply_name(Layer* layer, const std::string& text) {
  if (!layer) throw_error();
  auto* record = new UndoLayerName(layer->name, layer);
  layer->name = text;
  tell_listeners(picture, layer, layer_change_name);
  notify_plugins_layer_changed(layer->id, layer_change_name);
  return record;
}

void c_layer_edit::set_preserve_transparency(Layer* layer, int value) {
  if (!layer || value == layer->preserve_transparency) return;
  layer->preserve_transparency = uint8_t(value);
  picture->note_unrecorded_change();
  picture->paper->set_all_tile_states(0);
  tell_listeners(picture, layer, layer_change_preserve_transparency);
  notify_plugins_layer_changed(layer->id, layer_change_preserve_transparency);
}

void c_layer_edit::set_color(Layer* layer, Rgb colour) {
  if (!layer || (layer->kind_color[0] == colour.r && layer->kind_color[1] == colour.g &&
                 layer->kind_color[2] == colour.b))
    return;
  // The pixels of a stroke still open (a script's) go into their own step
  // first: its record keeps the tiles from before it in the old colour.
  picture->finish_pending();
  picture->push_undo(apply_color(layer, colour));
}

UndoData* c_layer_edit::apply_color(Layer* layer, Rgb colour) {
  if (!layer) throw_error();
  auto* record = new UndoLayerColor(layer, Rgb(layer->kind_color[0], layer->kind_color[1], layer->kind_color[2]));
  layer->kind_color[0] = colour.r;
  layer->kind_color[1] = colour.g;
  layer->kind_color[2] = colour.b;
  if (layer->image && layer->image->tiles) layer->image->tiles->set_constant_rgb(colour);
  picture->refresh_layer_tiles(layer);
  picture->end_stroke();
  return record;
}

}  // namespace paint
