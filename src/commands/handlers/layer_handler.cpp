// The layer group: the ids without a command object. The order commands
// (select and move to the neighbours) have their own switch, run first.
#include "app/paint_app.h"
#include "app/vector_layer.h"
#include "brush/color_mgr.h"
#include "commands/group_handlers.h"
#include "commands/handlers/command_ui.h"
#include "commands/handlers/handler_terms.h"
#include "commands/handlers/layer_routines.h"
#include "picture/layer.h"
#include "picture/layer_edit.h"
#include "picture/layer_image.h"
#include "picture/selection_masks.h"

namespace paint {

using namespace handlers;

namespace {

// A new one-bit (kind 1) or eight-bit (kind 2) layer above the current one,
// in the current colour, made current.
void new_constant_color_layer(Pic* p, Layer* layer, uint8_t kind) {
  const Rgb c = get_select_color();
  Layer* added = p->new_layer(insert_index_above(p, layer));
  added->pixel_kind = kind;
  added->kind_color[0] = c.r;
  added->kind_color[1] = c.g;
  added->kind_color[2] = c.b;
  if (added->image && added->image->tiles)
    added->image->tiles->set_constant_color(int32_t(kind) | c.r << 8 | c.g << 16 | int32_t(uint32_t(c.b) << 24));
  p->set_current_layer(added);
}

void execute_layer_order_command(int id) {
  Pic* p = pic();
  Layer* layer = get_pic_current_layer(p);
  if (!layer) return;
  switch (id) {
    case 0x8550:
      if (Layer* below = find_selectable_layer_below(p, layer)) p->set_current_layer(below);
      break;
    case 0x8551:
      if (Layer* above = find_selectable_layer_above(p, layer)) p->set_current_layer(above);
      break;
    case 0x8553:
      if (Layer* above = find_listed_layer_above(p, layer)) move_layer_after(layer, above);
      break;
    case 0x8554: move_current_layer_down(p); break;
    default: break;
  }
}

}  // namespace

void execute_layer_command(int id) {
  execute_layer_order_command(id);
  if (id == 0x8570) {  // needs no picture: the plug-ins hear it regardless
    toggle_paint_layer_mask();
    return;
  }
  Pic* p = pic();
  Layer* layer = get_pic_current_layer(p);
  if (!p) return;
  switch (id) {
    case 0x8505:
      if (layer) {
        Layer* added = p->new_layer(insert_index_above(p, layer));
        added->vector_layer = 1;
        p->set_current_layer(added);
      }
      break;
    case 0x8507: new_vector_layer(p, layer); break;
    case 0x8513:
    case 0x8514:
      if (layer) new_constant_color_layer(p, layer, id == 0x8513 ? pixel_kind_1bit : pixel_kind_8bit);
      break;
    case 0x8516:
      if (layer) {
        const Rgb c = get_select_color();
        layer->kind_color[0] = c.r;
        layer->kind_color[1] = c.g;
        layer->kind_color[2] = c.b;
        if (layer->image && layer->image->tiles) layer->image->tiles->set_constant_rgb(c);
        p->refresh_layer_tiles(layer);
      }
      break;
    case 0x8520: p->layer_edit.set_group_prev(layer, 1); break;
    case 0x8521: p->layer_edit.set_group_prev(layer, 0); break;
    case 0x8537:
      if (c_paint_app* app = get_app(); app && layer) app->export_layer_png(p, layer);
      break;
    case 0x8538: p->set_show_current_layer_only(!p->show_current_only); break;
    case 0x8540:
      if (c_paint_app* app = get_app()) app->load_vector_layer_from(p);
      break;
    case 0x8541:
      if (c_paint_app* app = get_app(); app && layer) app->save_vector_layer_as(p, layer);
      break;
    default: break;
  }
  if (!layer) return;
  switch (id) {  // the mask operations record their own undo
    case 0x8571: select_layer_mask(p, layer); break;
    case 0x8572: p->selection_to_layer_mask(layer); break;
    case 0x8573: add_layer_mask_to_selection(p, layer); break;
    case 0x8574: subtract_layer_mask_from_selection(p, layer); break;
    case 0x8575: p->add_selection_to_layer_mask(layer); break;
    case 0x8576: p->subtract_selection_from_layer_mask(layer); break;
    default: break;  // 0x853C and 0x8577 are inert
  }
}

bool is_layer_command_enabled(int id) {
  Pic* p = pic();
  Layer* layer = get_pic_current_layer(p);
  const bool up = mouse_up();
  const bool with_mask = layer && layer->mask;
  switch (id) {
    case 0x8505:
    case 0x8507: return up && p && command_ui().vector_layers_enabled();
    case 0x8513:
    case 0x8514: return up && p;
    case 0x8516: return up && layer && (layer->pixel_kind == pixel_kind_1bit || layer->pixel_kind == pixel_kind_8bit);
    case 0x8520: return up && layer && !layer->group_prev;
    case 0x8521: return up && layer && layer->group_prev;
    case 0x8537: return p != nullptr;
    case 0x8538: return up && layer;
    case 0x853C: return up && p;
    case 0x8540: return p != nullptr;
    case 0x8541: return layer && layer->vector_stroke_layer;
    case 0x8550: return up && find_selectable_layer_below(p, layer);
    case 0x8551: return up && find_selectable_layer_above(p, layer);
    case 0x8553: return up && find_listed_layer_above(p, layer);
    case 0x8554: return up && find_listed_layer_below(p, layer);
    case 0x8570: return up;
    case 0x8571:
    case 0x8573: return up && with_mask;
    case 0x8572: return up && has_selection(p) && layer;
    case 0x8574:
    case 0x8575: return up && has_selection(p) && with_mask;
    case 0x8576: return up && has_selection(p);
    case 0x8577: return true;
    default: return false;
  }
}

}  // namespace paint
