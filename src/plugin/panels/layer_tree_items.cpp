/*
 * Handles mouse, drag and drawing for the pieces of a layer-tree row, passing each action straight
 * to the program by layer id. Current layer, folder state and painting mode are asked for when
 * needed and not stored, so the controls keep little beyond click timing, drop marks and a cached
 * picture. A drag starts in a title, and titles and footers accept it by the type of its payload.
 * Thumbnails are marked stale by a notification and fetched at the next draw.
 */
#include "plugin/panels/layer_tree_items.h"

#include <cmath>
#include <cstdlib>

#include "platform/core/clock.h"
#include "platform/core/key_state.h"
#include "platform/gui/gui_types.h"
#include "plugin/graphics/l_graphics.h"
#include "plugin/host_functions.h"
#include "plugin/toolkit/l_control_manager.h"

namespace kvplus {

namespace {

// The high bit of GetKeyState means held down and makes the result negative; the low toggle bit is
// ignored this way.
bool key_down(int vk) { return GetKeyState(vk) < 0; }

// The dragged layer, or null for another kind of payload.
const HLayer* dragged(const LDragEvent* e) { return std::any_cast<HLayer>(&e->payload); }

const LColor drop_colour{1, 0, 0, 0.3f};

}  // namespace

int layer_folder_state(int layer) {
  plugin_layer_info info{};
  // Here 2 stands for a closed folder, as drop relies on; -1 keeps a failed query apart from the
  // states the program reports.
  return host_get_layer_info(layer, &info) ? info.folder_state : -1;
}


// --- title ----------------------------------------------------------------------

void LayerTitle::left_button_down(LMouseEvent* e) {
  const int64_t now = timeGetTime();
  // A second press within 800 ms arms the title, and the release then does the opening. Presses at
  // 1000 and 1500 ms arm it, and the release has until just before 2300 ms, as the time is counted
  // from the second press.
  if (now - press_time < double_click_ms) armed = true;
  press_time = now;
  // Must run before press_x and press_y are overwritten, as it measures the distance from the
  // previous press.
  if (armed && (std::abs(e->x - press_x) > double_click_press_slop ||
                std::abs(e->y - press_y) > double_click_press_slop))
    armed = false;
  press_x = e->x;
  press_y = e->y;

  const bool shift = key_down(VK_SHIFT), ctrl = key_down(VK_CONTROL), alt = key_down(VK_MENU);
  if ((ctrl && shift) || alt) {
    if (host_is_layer_id_valid(layer)) host_show_layer_option_dialog(layer);
  } else {
    host_set_current_layer(host_get_layer_pic_id(layer), layer);
  }
}

void LayerTitle::left_button_up(LMouseEvent* e) {
  if (!armed) return;
  // Cleared before the checks, so one armed press opens the dialog at most once, and a late or
  // distant release uses it up.
  armed = false;
  const int64_t now = timeGetTime();
  if (now - press_time < double_click_ms && std::abs(e->x - press_x) <= double_click_release_slop &&
      std::abs(e->y - press_y) <= double_click_release_slop)
    host_show_layer_option_dialog(layer);
}

void LayerTitle::right_button_down(LMouseEvent*) {
  const int pic = host_get_layer_pic_id(layer);
  // A right click on the layer that is already sub-current passes -1, which clears it.
  host_set_sub_current_layer(pic, host_get_sub_current_layer_id(pic) == layer ? -1 : layer);
}

void LayerTitle::mouse_move(LMouseEvent* e) {
  if (!e->left_down) return;
  // Movement inside the title is ignored, so a slightly shaky click does not turn into a drag.
  if (e->x >= 0 && e->x < width && e->y >= 0 && e->y < height) return;
  // shared_from_this needs a title that is already owned by a shared_ptr, so one built on the
  // stack or as a plain member would fail here.
  LControlManager::begin_drag(layer, shared_from_this());
}

bool LayerTitle::accepts_drag(LDragEvent e) { return dragged(&e) != nullptr; }

void LayerTitle::set_drop_mark(int mark) {
  // drag_over comes repeatedly while the pointer moves, so repainting is limited to real changes
  // of the mark.
  if (mark == drop_mark) return;
  drop_mark = mark;
  invalidate();
}

void LayerTitle::drag_over(LDragEvent* e) {
  // Splits at the same height as drop, so the mark tells where the layer will land: at a height of
  // 20, y = 9 marks above and y = 10 below.
  if (dragged(e)) set_drop_mark(e->y < height / 2 ? -1 : 1);
}

void LayerTitle::drag_leave(LDragEvent*) { set_drop_mark(0); }

void LayerTitle::drop(LDragEvent* e) {
  const HLayer* d = dragged(e);
  if (!d) return;
  // The program's order runs upwards against the screen: "after" a layer is above it in the tree,
  // "before" is below. For a closed folder the target is its end entry, so the dropped layer lands
  // beneath the whole folder and not inside it.
  if (e->y < height / 2)
    host_move_layer_after(d->id, layer);
  else if (layer_folder_state(layer) == 2)
    host_move_layer_before(d->id, host_get_folder_end_id(layer));
  else
    host_move_layer_before(d->id, layer);
  // The drop clears its own mark without counting on a drag_leave to follow.
  set_drop_mark(0);
}

void LayerTitle::draw(LGraphics* g) {
  const int pic = host_get_layer_pic_id(layer);
  if (host_get_current_layer_id(pic) == layer) g->fill_rect({0, 0, width, height}, {0.6f, 0.6f, 1.0f, 0.7f});
  if (host_get_sub_current_layer_id(pic) == layer) g->draw_rect({0, 0, width, height}, {0.8f, 0, 0, 0.7f});
  g->draw_text(0, get_layer_name(layer), {0, 0, width, height}, {0, 0, 0, 1});
  if (drop_mark == -1) g->fill_rect({0, 0, width, 3}, drop_colour);
  if (drop_mark == 1) g->fill_rect({0, height - 3, width, 3}, drop_colour);
}

// --- footer ---------------------------------------------------------------------

bool FolderFooter::accepts_drag(LDragEvent e) { return dragged(&e) != nullptr; }

void FolderFooter::drag_enter(LDragEvent*) {
  if (highlighted) return;
  highlighted = 1;
  invalidate();
}

void FolderFooter::drag_leave(LDragEvent*) {
  if (!highlighted) return;
  highlighted = 0;
  invalidate();
}

void FolderFooter::drop(LDragEvent* e) {
  const HLayer* d = dragged(e);
  if (!d) return;
  // Going before the folder's end entry places the layer below the folder's contents, outside it.
  host_move_layer_before(d->id, host_get_folder_end_id(folder));
  drag_leave(e);
}

void FolderFooter::draw(LGraphics* g) {
  if (highlighted) g->fill_rect({0, height - 3, width, 3}, drop_colour);
}

// --- thumbnails -----------------------------------------------------------------

void LayerThumbnailBase::image_changed(int changed) {
  if (changed != layer) return;
  // The picture is fetched later, in draw, so several changes between two draws cost a single
  // fetch.
  stale = true;
  invalidate();
}

void LayerThumbnailBase::draw(LGraphics* g) {
  if (stale) {
    stale = false;
    bitmap = fetch(*g);
  }
  if (!bitmap) return;
  const LSize size = bitmap->size();
  if (size.height <= 0) return;
  // With a height of 41, a 200 × 100 picture gets a scale of 0.4 and is drawn 80 × 40; the width
  // becomes 82.
  const float s = (height - 1) / size.height;
  g->draw_bitmap(1, bitmap, {0, 0, size.width * s, size.height * s});
  const float w = std::floor(size.width * s + 2);
  // The new width does not affect the scale, so the next draw finds it unchanged and stops here;
  // without this test each draw would ask for another layout.
  if (w != width) {
    set_bounds(x, y, w, height);
    request_layout();
  }
}

std::shared_ptr<LBitmap> LayerThumbnail::fetch(LGraphics& g) { return get_layer_thumbnail(layer, bitmap, g); }

std::shared_ptr<LBitmap> LayerMaskThumbnail::fetch(LGraphics& g) { return get_mask_thumbnail(layer, bitmap, g); }

void LayerThumbnail::left_button_down(LMouseEvent*) {
  const bool shift = key_down(VK_SHIFT), ctrl = key_down(VK_CONTROL), alt = key_down(VK_MENU);
  const int pic = host_get_layer_pic_id(layer);
  // Both keys together must be tested first, since the next branch would take them as well.
  if (alt && ctrl) {
    host_subtract_layer_from_selection(pic, layer);
  } else if (alt || ctrl) {
    host_select_from_layer(pic, layer, shift);
  } else {
    host_set_current_layer(pic, layer);
    // The command is a toggle, so it is sent just when mask painting is on; a click on the picture
    // thus ends in painting on the layer.
    if (host_get_state(4, 0) != 0) host_exec_command(paint_on_mask_command);
  }
}

void LayerMaskThumbnail::left_button_down(LMouseEvent*) {
  const bool shift = key_down(VK_SHIFT), ctrl = key_down(VK_CONTROL), alt = key_down(VK_MENU);
  if (ctrl) {
    // Shift wins when Alt is held too: Ctrl+Shift+Alt adds.
    host_layer_mask_to_selection(layer, shift ? 1 : alt ? 2 : 0);
    return;
  }
  host_set_current_layer(host_get_layer_pic_id(layer), layer);
  // The reverse of the test in LayerThumbnail: the toggle is sent when mask painting is off, so a
  // second click does not switch it off again.
  if (host_get_state(4, 0) == 0) host_exec_command(paint_on_mask_command);
}

}  // namespace kvplus
