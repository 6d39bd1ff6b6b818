#include "app/keys/key_routing.h"

#include <string>

#include "app/app_access.h"
#include "app/views/canvas_link.h"
#include "app/ports/command_host.h"
#include "app/keys/key_presets.h"
#include "app/paint_app.h"
#include "base/ids/cmd_ids.h"
#include "base/settings/param_registry.h"
#include "brush/record/brush_settings_text.h"
#include "brush/ports/color_mgr.h"
#include "picture/pic.h"
#include "platform/core/clock.h"
#include "platform/gui/gui_types.h"
#include "raster/tiles/services.h"
#include "sgui/widgets/slider.h"
#include "sgui/ports/key_input_receiver.h"
#include "tools/key_state.h"
#include "tools/lasso_key.h"
#include "tools/rotation_pivot.h"
#include "tools/tool_data.h"

namespace paint {

namespace {

constexpr int kToolSwitchParam = 30613;
constexpr uint32_t kQuickPressMs = 300;

// What a binding changed, saved at its press.
struct c_saved_state {
  Rgb color, back_color;
  bool transparent = false;
  std::string brush_text;
  // The layer current at the press, by its registry id: while the key is
  // held the layer may be freed and a new one made at its address.
  int layer_id = -1;
};

struct c_key_routing {
  bool key_binding_active = false;
  c_key_cmd2* current = nullptr;
  // Set when more than 300 ms passed between this binding press and the one
  // before: only then does the release undo a temporary binding.
  bool quick_repeat = false;
  uint32_t last_press = 0;
  c_saved_state saved;
};

c_key_routing routing;

// Makes the layer of that id current in the active picture, when it is still
// one of its layers (the picture may have been switched or the layer deleted
// meanwhile).
void set_current_layer_if_there(int layer_id) {
  Pic* p = get_active_pic();
  Layer* layer = dynamic_cast<Layer*>(find_layer(layer_id));
  if (p && layer && p->index_of_layer(layer) >= 0) p->set_current_layer(layer);
}

}  // namespace

bool is_plain_key(int key) { return key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU && key != VK_SPACE; }

bool is_tool_command(int id) { return id >= cmd::tool_choose_first && id <= cmd::tool_choose_last; }

void reset_key_routing() { routing = c_key_routing(); }

c_key_cmd2* find_key_cmd(int key) {
  c_key_presets* presets = get_key_presets();
  if (!presets || key < 0 || key > 255) return nullptr;
  key_table table = key_table_plain;
  if (key_state.alt)
    table = key_table_plain;
  else if (key_state.shift || key_state.ctrl)
    table = key_table_ctrl;
  c_key_cmd2& preset = presets->at(table, key);
  return preset.enabled ? &preset : nullptr;
}

bool apply_key_binding_state(int key) {
  if (key < 0 || key > 255) return false;
  routing.current = find_key_cmd(key);
  const uint32_t now = timeGetTime();
  routing.quick_repeat = now - routing.last_press > kQuickPressMs;
  routing.last_press = now;
  c_key_cmd2* b = routing.current;
  if (!b) return false;

  c_saved_state& s = routing.saved;
  s.transparent = is_transparent_color();
  s.color = manager_select_color();
  s.back_color = manager_back_color();
  s.brush_text = brush_to_text();
  Pic* p = get_active_pic();
  Layer* current = p ? p->get_current_layer() : nullptr;
  s.layer_id = current ? current->id : -1;

  if (b->apply_brush) brush_from_text(b->brush_text);
  if (b->apply_color) {
    set_select_color(b->key_color);
    set_transparent_color(b->key_transparent);
  }
  if (b->apply_back_color) set_back_color(b->key_back_color);
  if (b->apply_layer && p) p->set_current_layer(p->find_layer(b->layer_name));
  return true;
}

bool restore_key_binding_state() {
  c_key_cmd2* b = routing.current;
  if (!b) return false;
  if (b->temporary && routing.quick_repeat) {
    const c_saved_state& s = routing.saved;
    if (b->apply_brush) brush_from_text(s.brush_text);
    if (b->apply_color) {
      set_select_color(s.color);
      set_transparent_color(s.transparent);
    }
    if (b->apply_back_color) set_back_color(s.back_color);
    if (b->apply_layer) set_current_layer_if_there(s.layer_id);
  }
  routing.current = nullptr;
  return true;
}

void c_app1::key_down(WORD key, unsigned shift) {
  if (held_tool != 0) return;  // the held tool key's repeats, and anything else meanwhile
  if (c_tool_data* t = get_tool_data()) t->key_down(key, int(shift));
  update_tool_cursor_if_changed();
  if (!routing.key_binding_active && is_plain_key(key)) {
    routing.key_binding_active = true;
    apply_key_binding_state(key);
  }
  if (routing.current) return;  // the binding took the key

  c_command_host* commands = get_command_host();
  const int command =
      commands ? commands->get_command_for_key(key, key_state.ctrl, key_state.shift, key_state.alt) : cmd::none;
  if (command == cmd::tool_lasso) lasso_finish_key = key;
  if (command == cmd::none) return;
  if (is_tool_command(command)) {
    held_tool = get_current_tool_id();
    held_since = timeGetTime();
  } else {
    held_tool = 0;
  }
  commands->execute_command(command);
}

void c_app1::key_up(WORD key, unsigned) {
  reset_pivot_on_key_release();
  if (c_tool_data* t = get_tool_data()) t->key_up(key);
  if (is_plain_key(key)) {
    routing.key_binding_active = false;
    restore_key_binding_state();
  }
  if (held_tool != 0) {
    if (int64_t(timeGetTime() - held_since) > int64_t(get_param_int(kToolSwitchParam))) {
      canvas_link().finish_pending_input();
      if (c_paint_app* app = get_app()) app->set_tool(held_tool);
    }
    held_tool = 0;
  }
  update_tool_cursor_if_changed();
}

void route_key_down(WORD key, TShiftState shift) {
  c_paint_app* app = get_app();
  if (app && app->key_input_slider) {
    app->key_input_slider->KeyInput(key);
    return;
  }
  if (app && app->key_input_s_slider) {
    app->key_input_s_slider->KeyInput(key);
    return;
  }
  if (app) app->key_down(key, shift);
}

void route_key_up(WORD key, TShiftState shift) {
  c_paint_app* app = get_app();
  if (!app || app->key_input_slider || app->key_input_s_slider) return;
  app->key_up(key, shift);
}

}  // namespace paint
