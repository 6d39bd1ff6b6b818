// The layer group: the ids without a command object. The order commands
// (select and move to the neighbours) have their own switch, run first.
#include "app/paint_app.h"
#include "app/documents/vector_layer.h"
#include "base/ids/cmd_ids.h"
#include "brush/ports/color_mgr.h"
#include "commands/group_handlers.h"
#include "commands/handlers/command_ui.h"
#include "commands/handlers/handler_terms.h"
#include "commands/handlers/layer_routines.h"
#include "picture/layer.h"
#include "picture/layer_edit.h"
#include "picture/layer_image.h"
#include "picture/selection/selection_masks.h"

namespace paint {

using namespace handlers;

namespace {

// A new one-bit (kind 1) or eight-bit (kind 2) layer above the current one,
// in the current colour, made current.
void new_constant_color_layer(Pic* p, Layer* layer, uint8_t kind) {
  const Rgb c = get_select_color();
  // new_layer is given a position worked out from the current layer, so the current layer must not
  // change before this line.
  Layer* added = p->new_layer(insert_index_above(p, layer));
  added->pixel_kind = kind;
  added->kind_color[0] = c.r;
  added->kind_color[1] = c.g;
  added->kind_color[2] = c.b;
  // The tiles get kind and colour packed into one number: the kind in the low byte, then red,
  // green and blue upwards. Kind 1 with colour 0x10, 0x20, 0x30 gives 0x30201001. Blue is shifted
  // as unsigned because a value of 0x80 or more reaches the sign bit of a 32-bit int. The layer's
  // own pixel_kind and kind_color hold the same values, so the two must be changed together.
  if (added->image && added->image->tiles)
    added->image->tiles->set_constant_color(int32_t(kind) | c.r << 8 | c.g << 16 | int32_t(uint32_t(c.b) << 24));
  p->set_current_layer(added);
}

// Handles the four order ids and ignores the others, so execute_layer_command can call it with
// whatever id it gets. When the search for a neighbour finds none, as at the end of the list,
// nothing changes.
void execute_layer_order_command(int id) {
  Pic* p = pic();
  Layer* layer = get_pic_current_layer(p);
  if (!layer) return;
  switch (id) {
    case cmd::layer_select_below:
      if (Layer* below = find_selectable_layer_below(p, layer)) p->set_current_layer(below);
      break;
    case cmd::layer_select_above:
      if (Layer* above = find_selectable_layer_above(p, layer)) p->set_current_layer(above);
      break;
    case cmd::layer_move_up:
      // Moving goes by the listed neighbour, while the select commands above go by the selectable
      // one, so the two may stop at different layers. Moving up means placing the layer after the
      // one above it.
      if (Layer* above = find_listed_layer_above(p, layer)) move_layer_after(layer, above);
      break;
    case cmd::layer_move_down: move_current_layer_down(p); break;
    default: break;
  }
}

}  // namespace

// Runs the id through stages with growing needs: the order commands, the mask paint switch that
// needs no picture, the commands that need a picture, and last the mask operations that need a
// layer too. An id has a case in one stage only and falls through the defaults of the others, so a
// new id must be placed in the stage whose conditions it needs.
void execute_layer_command(int id) {
  execute_layer_order_command(id);
  if (id == cmd::layer_paint_mask) {  // needs no picture: the plug-ins hear it regardless
    toggle_paint_layer_mask();
    return;
  }
  Pic* p = pic();
  // Fetched after the order commands have run, since they may have made another layer current. The
  // second switch below uses this same pointer, not the layer a new-layer command has just added.
  Layer* layer = get_pic_current_layer(p);
  if (!p) return;
  switch (id) {
    case cmd::layer_new_vector_provisional:
      // The new layer's position is taken from the current one, so without a current layer nothing
      // is added. The one-bit and eight-bit layers below keep the same rule.
      if (layer) {
        Layer* added = p->new_layer(insert_index_above(p, layer));
        added->vector_layer = 1;
        p->set_current_layer(added);
      }
      break;
    case cmd::layer_new_vector: new_vector_layer(p, layer); break;
    case cmd::layer_new_1bit:
    case cmd::layer_new_8bit:
      if (layer) new_constant_color_layer(p, layer, id == cmd::layer_new_1bit ? pixel_kind_1bit : pixel_kind_8bit);
      break;
    case cmd::layer_change_color: p->layer_edit.set_color(layer, get_select_color()); break;
    case cmd::layer_group_with_below: p->layer_edit.set_group_prev(layer, 1); break;
    case cmd::layer_ungroup: p->layer_edit.set_group_prev(layer, 0); break;
    case cmd::layer_save:
      if (c_paint_app* app = get_app(); app && layer) app->export_layer_png(p, layer);
      break;
    // Passes the opposite of the present state, so the same command switches the single-layer
    // display on and off.
    case cmd::layer_show_current_only: p->set_show_current_layer_only(!p->show_current_only); break;
    case cmd::layer_load_vector:
      if (c_paint_app* app = get_app()) app->load_vector_layer_from(p);
      break;
    case cmd::layer_save_vector:
      if (c_paint_app* app = get_app(); app && layer) app->save_vector_layer_as(p, layer);
      break;
    default: break;
  }
  // The operations below take the layer's mask or give it one, so from here on a current layer is
  // required.
  if (!layer) return;
  switch (id) {  // the mask operations record their own undo
    case cmd::layer_mask_to_selection: select_layer_mask(p, layer); break;
    case cmd::layer_selection_to_mask: p->selection_to_layer_mask(layer); break;
    case cmd::layer_add_mask_to_selection: add_layer_mask_to_selection(p, layer); break;
    case cmd::layer_subtract_mask_from_selection: subtract_layer_mask_from_selection(p, layer); break;
    case cmd::layer_add_selection_to_mask: p->add_selection_to_layer_mask(layer); break;
    case cmd::layer_subtract_selection_from_mask: p->subtract_selection_from_layer_mask(layer); break;
    default: break;  // cmd::layer_toggle_preserve_transparency and cmd::layer_mask_submenu are inert
  }
}

bool is_layer_command_enabled(int id) {
  Pic* p = pic();
  Layer* layer = get_pic_current_layer(p);
  const bool up = mouse_up();
  // False without a layer as well as without a mask, so the cases that use it need no layer test
  // of their own.
  const bool with_mask = layer && layer->mask;
  switch (id) {
    case cmd::layer_new_vector_provisional:
    case cmd::layer_new_vector: return up && p && command_ui().vector_layers_enabled();
    case cmd::layer_new_1bit:
    case cmd::layer_new_8bit: return up && p;
    case cmd::layer_change_color:
      // Only one-bit and eight-bit layers carry a single colour that can be changed; other pixel
      // kinds leave the command disabled.
      return up && layer && (layer->pixel_kind == pixel_kind_1bit || layer->pixel_kind == pixel_kind_8bit);
    // Grouping and ungrouping test the same flag in opposite ways, so with the button up and a
    // current layer exactly one of the two is enabled.
    case cmd::layer_group_with_below: return up && layer && !layer->group_prev;
    case cmd::layer_ungroup: return up && layer && layer->group_prev;
    // Saving a layer, like loading or saving a vector layer below, does not wait for the mouse
    // button to be released.
    case cmd::layer_save: return p != nullptr;
    case cmd::layer_show_current_only: return up && layer;
    case cmd::layer_toggle_preserve_transparency: return up && p;
    case cmd::layer_load_vector: return p != nullptr;
    case cmd::layer_save_vector: return layer && layer->vector_stroke_layer;
    case cmd::layer_select_below: return up && find_selectable_layer_below(p, layer);
    case cmd::layer_select_above: return up && find_selectable_layer_above(p, layer);
    // Uses the same search as the move itself, so the command is offered just when the search
    // finds a layer to move past.
    case cmd::layer_move_up: return up && find_listed_layer_above(p, layer);
    case cmd::layer_move_down: return up && find_listed_layer_below(p, layer);
    case cmd::layer_paint_mask: return up;
    case cmd::layer_mask_to_selection:
    case cmd::layer_add_mask_to_selection: return up && with_mask;
    // Turning the selection into a mask needs a layer but no mask on it yet; the two cases that
    // follow combine a selection with a mask and need both.
    case cmd::layer_selection_to_mask: return up && has_selection(p) && layer;
    case cmd::layer_subtract_mask_from_selection:
    case cmd::layer_add_selection_to_mask: return up && has_selection(p) && with_mask;
    case cmd::layer_subtract_selection_from_mask: return up && has_selection(p);
    // The submenu entry is enabled even with no picture or with the button held; the items inside
    // it have their own tests.
    case cmd::layer_mask_submenu: return true;
    default: return false;
  }
}

}  // namespace paint
