/*
 * Turns plain function calls from the program into calls on the plug-in's objects. Events about
 * brushes, colours and layers fan out to the plug-in's listeners, input goes to the control
 * manager, and painting and resizing go to the root control that a window's record points to. The
 * two fill functions at the end write these functions into the program's tables; the objects are
 * looked up on each call, so the tables can be filled before a plug-in object exists. A record
 * needs a root from create_root before painting, resizing or closing has any effect on it.
 */
#include "plugin/entries.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "plugin/graphics/l_graphics.h"
#include "plugin/host_functions.h"
#include "plugin/listeners.h"
#include "plugin/plugin.h"
#include "plugin/toolkit/l_root_control.h"

namespace kvplus {

namespace {

// Runs f, swallowing whatever it throws: nothing may cross into the program.
template <class F>
void guarded(F&& f) {
  // The exception is dropped without a trace, so work that f had done before the throw stays done
  // and the caller cannot tell.
  try {
    f();
  } catch (...) {
  }
}

// Every listener alive at the start of the event, in order; one that throws
// ends the pass.
template <class F>
void fan_out(F&& call) {
  // The pass runs over a copy of the list, so a listener may add or remove listeners from inside
  // its call without upsetting the loop. The copy also shares ownership: a listener removed midway
  // stays alive and is still called in this pass, while one added midway waits for the next event.
  KVPlusPlugin* plugin = get_plugin();
  if (!plugin) return;
  const std::vector<std::shared_ptr<IKV1Listener>> list = plugin->listeners;
  guarded([&] {
    for (const auto& proxy : list) call(*proxy);
  });
}

// Cuts at 511 bytes so that the terminator fits: a text of 600 bytes copies 511 and the null,
// filling all 512, while one of 5 bytes copies 6 and leaves the rest of the field as it was.
void copy_text(char (&field)[512], const std::string& text) {
  const std::string cut = text.size() > 511 ? text.substr(0, 511) : text;
  std::memcpy(field, cut.c_str(), cut.size() + 1);
}

// --- plug-in entries ---

int panel_count() {
  // Without a plug-in object the count is 0, which leaves panel_info no valid index.
  KVPlusPlugin* plugin = get_plugin();
  return plugin ? plugin->get_panel_count() : 0;
}

int panel_info(int index, plugin_panel_info* out) {
  KVPlusPlugin* plugin = get_plugin();
  // Valid indexes run from 0 to the count less one. On a refusal out is left untouched, so the
  // caller must look at the result before reading it.
  if (!plugin || !out || index < 0 || index >= plugin->get_panel_count()) return 0;
  const PanelInfo& p = *plugin->get_panel(index);
  out->kind = p.kind;
  out->flags = p.flags;
  copy_text(out->id, p.id);
  copy_text(out->caption_en, p.caption_en);
  copy_text(out->caption_jp, p.caption_jp);
  return 1;
}

void init_widget_table(widget_host_record* record, int) {
  if (record) fill_widget_entries(record);
}

void brush_changed(void*, int code) {
  fan_out([&](IKV1Listener& l) { l.on_brush_changed(code); });
}

void color_state_changed(int kind) {
  // Kind 0 redraws everything and tells no listener; kinds 1 to 3 tell the listeners and leave any
  // redraw to them. Other values are ignored.
  switch (kind) {
    case 0:
      if (KVPlusPlugin* plugin = get_plugin()) guarded([&] { plugin->refresh_all(); });
      break;
    case 1: fan_out([](IKV1Listener& l) { l.on_color_index_changed(); }); break;
    case 2: fan_out([](IKV1Listener& l) { l.on_transparent_changed(); }); break;
    case 3: fan_out([](IKV1Listener& l) { l.on_mask_color_changed(); }); break;
    default: break;
  }
}

void color_changed(int slot) {
  fan_out([&](IKV1Listener& l) { l.on_color_changed(slot); });
  // Listeners hear of every slot, but the full refresh runs only when the changed slot equals the
  // state the host reports. It comes second, so it already sees what the listeners updated, and
  // its own guard lets it run even if a listener threw.
  guarded([&] {
    if (slot == host_get_state(1, 0))
      if (KVPlusPlugin* plugin = get_plugin()) plugin->refresh_all();
  });
}

void on_idle(const int64_t* deadline) {
  KVPlusPlugin* plugin = get_plugin();
  if (!plugin || !deadline) return;
  // A handler may add or remove handlers: walk a snapshot, skipping any that
  // left the live list meanwhile.
  const auto snapshot = plugin->idle_handlers;
  // One guard surrounds the whole walk, so a handler that throws ends this idle pass and those
  // after it wait for the next one.
  guarded([&] {
    for (const auto& entry : snapshot) {
      // Looked up afresh for each entry, since the handler called just before may have changed the
      // list. With A, B and C in the snapshot, if A removes B, then B is skipped and C still runs.
      const auto& live = plugin->idle_handlers;
      if (std::find(live.begin(), live.end(), entry) == live.end()) continue;
      entry.handler->on_idle(*deadline);
    }
  });
}

// The event number is a template argument because the table holds plain function pointers, which
// cannot carry it; each N gives a separate function of the same signature.
template <int N>
void reserved_event(int value) {
  fan_out([&](IKV1Listener& l) { l.on_event(N, value); });
}

void active_pic_changed(int pic) {
  fan_out([&](IKV1Listener& l) { l.on_active_pic_changed(pic); });
}
void current_layer_changed(int now, int before) {
  fan_out([&](IKV1Listener& l) { l.on_current_layer_changed(now, before); });
}
void sub_current_layer_changed(int now, int before) {
  fan_out([&](IKV1Listener& l) { l.on_sub_current_layer_changed(now, before); });
}
void folder_state_changed(int layer) {
  fan_out([&](IKV1Listener& l) { l.on_folder_state_changed(layer); });
}
void layer_added(int pic) {
  fan_out([&](IKV1Listener& l) { l.on_layer_added(pic); });
}
void layer_removed(int pic) {
  fan_out([&](IKV1Listener& l) { l.on_layer_removed(pic); });
}
void layer_moved(int pic) {
  fan_out([&](IKV1Listener& l) { l.on_layer_moved(pic); });
}
void layer_image_updated(int layer, int kind) {
  fan_out([&](IKV1Listener& l) { l.on_layer_image_updated(layer, kind); });
}
void layer_changed(int layer, int code) {
  // One change object on the stack serves all listeners, so a listener must not keep the pointer
  // after its call returns.
  const LayerChange change = LayerChange::from_code(layer, code);
  fan_out([&](IKV1Listener& l) { l.on_layer_changed(&change); });
}
void state_changed(int kind) {
  fan_out([&](IKV1Listener& l) { l.on_state_changed(kind); });
}

// --- widget-hosting entries ---

void widget_create_root(widget_host_record* record) { create_root(record); }

void widget_nothing(void*) {}

// The target method is a template argument for the same reason as in reserved_event: each button
// or move entry becomes its own plain function without any captured state.
template <void (LControlManager::*route)(const widget_mouse_event*)>
void widget_mouse(widget_mouse_event* e) {
  LControlManager* m = get_control_manager();
  if (m && e) guarded([&] { (m->*route)(e); });
}

void widget_reserved_input(void*) {
  if (LControlManager* m = get_control_manager()) guarded([&] { m->reserved_input(); });
}

void widget_kill_focus(void*) {
  if (LControlManager* m = get_control_manager()) guarded([&] { m->kill_focus(); });
}

void widget_wheel(widget_wheel_event* e) {
  LControlManager* m = get_control_manager();
  if (m && e) guarded([&] { m->mouse_wheel(e); });
}

template <int N>
void widget_reserved(widget_reserved_event* e) {
  // The root is found through the event's record, not through the control manager, so the event
  // reaches the window it belongs to.
  LRootControl* root = e ? root_of(e->record) : nullptr;
  if (!root) return;
  guarded([&] {
    // The root receives a pointer to this local copy, so a value it writes there does not reach
    // the event.
    int value = e->value;
    if (N == 1)
      root->reserved_event1(&value);
    else
      root->reserved_event2(&value);
  });
}

void widget_paint(widget_paint_record* paint) { paint_window(paint); }

void widget_resize(widget_host_record* record, float width, float height) { resize_window(record, width, height); }

void widget_close(widget_host_record* record) {
  PopupManager* popups = get_popup_manager();
  LRootControl* root = root_of(record);
  if (!popups || !root) return;
  guarded([&] {
    // Open popups are pairs of a root and its content. The loop takes out each pair shown in the
    // closing window and goes on to the end, leaving popups of other windows alone.
    auto& open = popups->open_popups;
    for (auto it = open.begin(); it != open.end();) {
      if (it->first.get() != root) {
        ++it;
        continue;
      }
      // Copied, not bound by reference: the erase on the next line destroys the pair, and both
      // halves are still needed after it.
      auto [popup_root, content] = *it;
      it = open.erase(it);
      // The content is detached before its root joins the free list, so a root taken from there
      // does not still carry the old content.
      content->set_parent(nullptr);
      popups->free_roots.push_back(popup_root);
    }
  });
}

}  // namespace

int create_root(widget_host_record* record) {
  if (!record) return 0;
  // Cleared first, so that a missing plug-in or a failing create_control leaves no stale pointer
  // for root_of to find.
  record->root = nullptr;
  KVPlusPlugin* plugin = get_plugin();
  if (!plugin) return 0;
  try {
    std::shared_ptr<LRootControl> root = plugin->create_control(record);
    // The record gets only a bare pointer; the plug-in's list of roots is what keeps the root
    // alive.
    record->root = root.get();
    plugin->roots.push_back(std::move(root));
    return 1;
  } catch (...) {
    return 0;
  }
}

result_code paint_window(const widget_paint_record* paint) {
  LRootControl* root = paint ? root_of(paint->record) : nullptr;
  if (!root) return result_ok;
  try {
    // The graphics object is kept on the root and reused by later paints; only the first one has
    // to build it.
    std::shared_ptr<LGraphics> g = root->get_graphics();
    if (!g) {
      if (!paint->may_create) throw std::runtime_error("kv impl");
      if (KVPlusPlugin* plugin = get_plugin()) plugin->get_d2d();
      g = std::make_shared<LGraphics>(std::make_shared<D2dHwndGraphics>(static_cast<HWND>(paint->window)));
      root->graphics = g;
    }
    // Set again on every paint because the root may have been resized since; the backend clips the
    // frame to this rectangle.
    g->clip = {0, 0, root->width, root->height};
    if (!g->backend) throw std::runtime_error("no_impl");
    // The backend's own code is passed on. After result_recreate_target the old target is already
    // gone, and the next paint builds another.
    return g->backend->paint([&] { root->paint(g.get()); });
  } catch (...) {
    return 0;
  }
}

int resize_window(widget_host_record* record, float width, float height) {
  LRootControl* root = root_of(record);
  if (!root) return 0;
  try {
    // The position is kept and only the size changes. Layout follows the new bounds, and the
    // repaint is asked for once the layout is done.
    root->set_bounds(root->x, root->y, width, height);
    root->update_layout();
    root->invalidate();
    // Before the first paint there are no graphics to resize; that paint takes the root's current
    // size.
    if (root->graphics) {
      if (!root->graphics->backend) throw std::runtime_error("no_impl");
      root->graphics->backend->resize(width, height);
    }
    return 1;
  } catch (...) {
    return 0;
  }
}

void fill_plugin_entries(plugin_interface* b) {
  // The block must not be null: unlike init_widget_table, nothing checks it here.
  b->plugin_get_panel_count = panel_count;
  b->plugin_get_panel_info = panel_info;
  b->plugin_init_widget_table = init_widget_table;
  b->plugin_on_brush_changed = brush_changed;
  b->plugin_on_color_state_changed = color_state_changed;
  b->plugin_on_color_changed = color_changed;
  b->plugin_on_idle = on_idle;
  b->plugin_on_event7 = reserved_event<7>;
  b->plugin_on_event8 = reserved_event<8>;
  b->plugin_on_event9 = reserved_event<9>;
  b->plugin_on_event10 = reserved_event<10>;
  b->plugin_on_event11 = reserved_event<11>;
  b->plugin_on_active_pic_changed = active_pic_changed;
  b->plugin_on_current_layer_changed = current_layer_changed;
  b->plugin_on_sub_current_layer_changed = sub_current_layer_changed;
  b->plugin_on_folder_state_changed = folder_state_changed;
  b->plugin_on_layer_added = layer_added;
  b->plugin_on_layer_removed = layer_removed;
  b->plugin_on_layer_moved = layer_moved;
  b->plugin_on_layer_image_updated = layer_image_updated;
  b->plugin_on_layer_changed = layer_changed;
  b->plugin_on_state_changed = state_changed;
}

void fill_widget_entries(widget_host_record* r) {
  r->widget_create_root = widget_create_root;
  r->widget_entry2 = widget_nothing;
  r->widget_left_button_down = widget_mouse<&LControlManager::left_button_down>;
  r->widget_left_button_up = widget_mouse<&LControlManager::left_button_up>;
  r->widget_right_button_down = widget_mouse<&LControlManager::right_button_down>;
  r->widget_right_button_up = widget_mouse<&LControlManager::right_button_up>;
  r->widget_middle_button_down = widget_mouse<&LControlManager::middle_button_down>;
  r->widget_middle_button_up = widget_mouse<&LControlManager::middle_button_up>;
  r->widget_mouse_move = widget_mouse<&LControlManager::mouse_move>;
  r->widget_reserved_input = widget_reserved_input;
  r->widget_kill_focus = widget_kill_focus;
  r->widget_mouse_wheel = widget_wheel;
  r->widget_reserved_event1 = widget_reserved<1>;
  r->widget_reserved_event2 = widget_reserved<2>;
  r->widget_paint = widget_paint;
  r->widget_resize = widget_resize;
  r->widget_close = widget_close;
}

}  // namespace kvplus
