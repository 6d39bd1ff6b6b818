// A plug-in library for the host's tests, built on its own against the
// interface header. Each variant differs by one export:
//   FIXTURE_VERSION      what "kv_plus_get_api_version" answers (default 1)
//   FIXTURE_NO_VERSION   no version export
//   FIXTURE_NO_INIT      no "kv_plus_init"
// Every entry it fills writes one debug line "<file base name> e<N> <args>",
// so a test reads which library heard what, in which order.
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/debug.h"
#include "plugin_host/plugin_interface.h"

#ifndef FIXTURE_VERSION
#define FIXTURE_VERSION 1
#endif

#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef FIXTURE_NO_VERSION
FIXTURE_EXPORT int kv_plus_get_api_version() { return FIXTURE_VERSION; }
#endif

// The entries, the block and the questions through it exist only in the
// variants that export "kv_plus_init".
#ifndef FIXTURE_NO_INIT
namespace {

plugin_interface* g_block = nullptr;

std::string base_name() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&base_name), &info) || !info.dli_fname) return "?";
  std::string path = info.dli_fname;
  path = path.substr(path.find_last_of('/') + 1);
  return path.substr(0, path.find('.'));
}

void say(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  paint::dputs(base_name() + " " + text);
}

int panel_count() { return 0; }
int panel_info(int, plugin_panel_info*) { return 0; }
void init_widget_table(widget_host_record*, int panel) { say("e2 %d", panel); }
void brush_changed(void* brush, int code) { say("e3 %d %d", brush != nullptr, code); }
void color_state_changed(int kind) { say("e4 %d", kind); }
void color_changed(int slot) { say("e5 %d", slot); }
void idle(const int64_t* deadline) { say("e6 %lld", static_cast<long long>(*deadline)); }
void active_pic_changed(int pic) { say("e12 %d", pic); }
void current_layer_changed(int now, int before) { say("e13 %d %d", now, before); }
void sub_current_layer_changed(int now, int before) { say("e14 %d %d", now, before); }
void folder_state_changed(int layer) { say("e15 %d", layer); }
void layer_added(int pic) { say("e16 %d", pic); }
void layer_removed(int pic) { say("e17 %d", pic); }
void layer_moved(int pic) { say("e18 %d", pic); }
void layer_image_updated(int layer, int kind) { say("e19 %d %d", layer, kind); }
void layer_changed(int layer, int code) { say("e20 %d %d", layer, code); }
void state_changed(int kind) { say("e21 %d", kind); }

}  // namespace

FIXTURE_EXPORT void kv_plus_init(plugin_interface* block) {
  say("init");
  g_block = block;
  block->plugin_get_panel_count = panel_count;
  block->plugin_get_panel_info = panel_info;
  block->plugin_init_widget_table = init_widget_table;
  block->plugin_on_brush_changed = brush_changed;
  block->plugin_on_color_state_changed = color_state_changed;
  block->plugin_on_color_changed = color_changed;
  block->plugin_on_idle = idle;
  block->plugin_on_active_pic_changed = active_pic_changed;
  block->plugin_on_current_layer_changed = current_layer_changed;
  block->plugin_on_sub_current_layer_changed = sub_current_layer_changed;
  block->plugin_on_folder_state_changed = folder_state_changed;
  block->plugin_on_layer_added = layer_added;
  block->plugin_on_layer_removed = layer_removed;
  block->plugin_on_layer_moved = layer_moved;
  block->plugin_on_layer_image_updated = layer_image_updated;
  block->plugin_on_layer_changed = layer_changed;
  block->plugin_on_state_changed = state_changed;
}

// What the library sees in its block's host slots (48 functions, then the 3
// window functions), copied by field name.
FIXTURE_EXPORT void fixture_host_slots(void** out) {
  const plugin_interface& b = *g_block;
  void* slots[] = {
      (void*)b.host_set_config_int, (void*)b.host_get_config_int, (void*)b.host_exec_command,
      (void*)b.host_get_command_state, (void*)b.host_set_color, (void*)b.host_get_color,
      (void*)b.host_set_color_hsv, (void*)b.host_get_color_hsv, (void*)b.host_set_color_state,
      (void*)b.host_get_state, (void*)b.host_get_folder, (void*)b.host_get_brush_param_info,
      (void*)b.host_set_brush_param, (void*)b.host_get_brush_param, (void*)b.host_new_pic,
      (void*)b.host_open_pic, (void*)b.host_activate_pic, (void*)b.host_is_pic_id_valid,
      (void*)b.host_is_layer_id_valid, (void*)b.host_get_pic_info, (void*)b.host_get_layer_info,
      (void*)b.host_get_layer_id, (void*)b.host_get_current_layer_id, (void*)b.host_set_current_layer,
      (void*)b.host_get_sub_current_layer_id, (void*)b.host_set_sub_current_layer, (void*)b.host_get_pic_value,
      (void*)b.host_get_pixel_format, (void*)b.host_get_tile_counter, (void*)b.host_get_tile_dirty_bits,
      (void*)b.host_get_layer_pic_id, (void*)b.host_get_layer_param, (void*)b.host_set_layer_param,
      (void*)b.host_show_layer_option_dialog, (void*)b.host_get_blend_mode_count, (void*)b.host_get_blend_mode_key,
      (void*)b.host_get_blend_mode_name, (void*)b.host_select_from_layer,
      (void*)b.host_subtract_layer_from_selection, (void*)b.host_get_pic_bitmap, (void*)b.host_get_layer_bitmap,
      (void*)b.host_get_mask_bitmap, (void*)b.host_move_layer_before, (void*)b.host_move_layer_after,
      (void*)b.host_get_folder_end_id, (void*)b.host_get_parent_folder_id, (void*)b.host_layer_mask_to_selection,
      (void*)b.host_get_layer_tile, (void*)b.host_create_popup_form, (void*)b.host_hide_popups,
      (void*)b.host_get_main_window};
  std::memcpy(out, slots, sizeof slots);
}

// A few answers of the host, asked through the block: the pixel format,
// whether the ids are valid, a settings read and a state read with defaults.
FIXTURE_EXPORT void fixture_ask_host(int pic, int layer, int* out) {
  out[0] = g_block->host_get_pixel_format(0);
  out[1] = g_block->host_is_pic_id_valid(pic);
  out[2] = g_block->host_is_layer_id_valid(layer);
  out[3] = g_block->host_get_config_int("fixture_key", 42);
  out[4] = g_block->host_get_state(3, 77);
  out[5] = reinterpret_cast<void*>(g_block->host_context) != nullptr && g_block->factories != nullptr;
}
#endif
