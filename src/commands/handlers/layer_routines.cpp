/*
 * Finds neighbouring layers in the picture's flat list, moves layers within it, swaps a
 * merged-down layer for an empty one with the same settings, and flips mask painting. The
 * neighbour searches share one template that takes a direction and a test, and the downward move
 * is built on them and on the two move helpers. Drying and the mask switch take no arguments: they
 * work on whatever picture, engine and flags are active when they run.
 */
#include "commands/handlers/layer_routines.h"

#include <string>

#include "app/app_access.h"
#include "app/paint_app.h"
#include "brush/engine/brush_engine.h"
#include "picture/layer.h"
#include "picture/layer_edit.h"
#include "picture/layer_image.h"
#include "picture/tree/layer_tree.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "picture/ports/plugin_notify.h"
#include "raster/blend/blend_key.h"

namespace paint {

namespace {

constexpr int kMaskPaintStateChange = 4;

template <class Accept>
Layer* search(Pic* picture, Layer* layer, int direction, Accept accept) {
  if (!picture || !layer) return nullptr;
  const int n = picture->get_layer_count();
  // Starts one step past the layer, so the layer itself is never the result. The two-sided bound
  // serves both directions: going down from index 0 starts at -1 and ends at once.
  for (int i = picture->index_of_layer(layer) + direction; i >= 0 && i < n; i += direction)
    if (Layer* l = picture->get_layer(i); accept(l)) return l;
  return nullptr;
}

bool selectable(Layer* l) { return l->shown; }
bool listed(Layer* l) { return l->in_open_folders; }

}  // namespace

Layer* find_selectable_layer_above(Pic* picture, Layer* layer) { return search(picture, layer, 1, selectable); }
Layer* find_selectable_layer_below(Pic* picture, Layer* layer) { return search(picture, layer, -1, selectable); }
Layer* find_listed_layer_above(Pic* picture, Layer* layer) { return search(picture, layer, 1, listed); }
Layer* find_listed_layer_below(Pic* picture, Layer* layer) { return search(picture, layer, -1, listed); }

int insert_index_above(Pic* picture, Layer* layer) { return picture->index_of_layer(layer) + 1; }

void dry_layer() {
  Pic* p = get_active_pic();
  Layer* layer = get_pic_current_layer(p);
  if (!layer) return;
  // All that the new layer inherits is copied out before the merge, because the old layer pointer
  // is not used after it.
  const uint8_t clip = layer->group_prev;
  const uint8_t pixel_kind = layer->pixel_kind;
  const uint8_t color[3] = {layer->kind_color[0], layer->kind_color[1], layer->kind_color[2]};
  const std::string name = layer->name;
  const uint8_t opacity = layer->opacity;
  const uint32_t blend = layer->blend_key;

  p->layer_edit.merge_down(layer);
  Layer* merged = p->current_layer;
  if (!merged) return;
  // With the merged layer at index 3, the new one goes in at 4, directly above it. An open folder
  // gives its own index 3, so the new layer comes in under the folder's entry.
  const int index = p->index_of_layer(merged) + (merged->is_open_folder() ? 0 : 1);

  Layer* fresh = p->new_layer(index);
  fresh->group_prev = clip;
  fresh->pixel_kind = pixel_kind;
  std::copy(color, color + 3, fresh->kind_color);
  // Packs the pixel kind into the low byte and the colour into the next three: kind 1 with colour
  // 10, 20, 30 gives 0x1E140A01.
  if (fresh->image && fresh->image->tiles)
    fresh->image->tiles->set_constant_color(int32_t(pixel_kind) | color[0] << 8 | color[1] << 16 |
                                            int32_t(uint32_t(color[2]) << 24));
  fresh->opacity = opacity;
  fresh->name = name;
  // The clip flag and the opacity shape the composition tree.
  p->rebuild_layer_tree();
  // Only multiply is carried over; a plug-in mode or any other key would need
  // its blend object, which the empty layer does not have.
  if (blend == blend_keys::mul) p->layer_edit.set_blend_mode(fresh, blend_keys::mul, nullptr);
  p->set_current_layer(fresh);
}

void move_layer_after(Layer* layer, Layer* target) {
  if (layer) layer->move_after(target);
}

void move_layer_before(Layer* layer, Layer* target) {
  if (layer) layer->move_before(target);
}

void move_current_layer_down(Pic* picture) {
  Layer* layer = get_pic_current_layer(picture);
  if (!layer) return;
  // An open folder searches from its end marker, since the entries right below it are its own
  // contents.
  Layer* target = layer->is_open_folder()
                      ? find_listed_layer_below(picture, find_folder_end(picture, layer))
                      : find_listed_layer_below(picture, layer);
  if (!target) return;
  // Stepping to the closed folder's end puts the layer below the whole folder, not between the
  // folder and its contents.
  if (target->is_close_folder()) target = find_folder_end(picture, target);
  move_layer_before(layer, target);
}

bool paint_layer_mask() { return layer_mask_paint_mode(); }

void toggle_paint_layer_mask() {
  const bool on = !paint_layer_mask();
  // The flags and the engine each hold a copy of the switch, so both get the same value. Either
  // may be absent.
  if (c_mode_flags* f = get_mode_flags()) f->layer_mask_paint_mode = on;
  if (BrushEngine* engine = get_brush_engine()) engine->layer_mask_paint = on;
  notify_plugins_state_changed(kMaskPaintStateChange);
  update_tool_cursor_if_changed();
}

}  // namespace paint
