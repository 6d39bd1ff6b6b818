#include "plugin_host/host_api.h"

#include "raster/services.h"

namespace paint {

// Until the program's model is served through them, every function answers as
// it does for an unknown id or a missing service: nothing done, the caller's
// default, 0, -1, or an out record left as it was. The id checks and the
// pixel format need nothing but the registries.
namespace {

void set_config_int(const char*, int) {}
int get_config_int(const char*, int default_value) { return default_value; }
void exec_command(int) {}
void get_command_state(int, int*) {}
void set_color(int, uint32_t) {}
plugin_rgb* get_color(plugin_rgb* out, int) {
  if (out) *out = plugin_rgb{0, 0, 0};
  return out;
}
void set_color_hsv(int, int, int, int) {}
int* get_color_hsv(int* out, int) {
  if (out) out[0] = out[1] = out[2] = 0;
  return out;
}
void set_color_state(int, int) {}
int get_state(int, int default_value) { return default_value; }
void get_folder(int, char* out, int out_size) {
  if (out && out_size > 0) out[0] = 0;
}
void get_brush_param_info(int, plugin_brush_param_info*) {}
void set_brush_param(int, double) {}
double get_brush_param(int, double default_value) { return default_value; }
int new_pic(int, int, const plugin_new_pic_spec*) { return -1; }
int open_pic(const char*) { return -1; }
void activate_pic(int) {}
int is_pic_id_valid(int pic) { return find_pic(pic) ? 1 : 0; }
int is_layer_id_valid(int layer) { return find_layer(layer) ? 1 : 0; }
int get_pic_info(int, plugin_pic_info*) { return 0; }
int get_layer_info(int, plugin_layer_info*) { return 0; }
int get_layer_id(int, int) { return -1; }
int get_current_layer_id(int) { return -1; }
void set_current_layer(int, int) {}
int get_sub_current_layer_id(int) { return -1; }
void set_sub_current_layer(int, int) {}
int get_pic_value(int, int) { return 0; }
int get_pixel_format(int) { return 1; }
int get_tile_counter(int, int, int) { return 0; }
int get_tile_dirty_bits(int, int, int) { return 0; }
int get_layer_pic_id(int) { return -1; }
int get_layer_param(int, int) { return 0; }
void set_layer_param(int, int, int) {}
void show_layer_option_dialog(int) {}
int get_blend_mode_count(int) { return 0; }
int get_blend_mode_key(int, int) { return -1; }
void get_blend_mode_name(int, int, char* out, int out_size) {
  if (out && out_size > 0) out[0] = 0;
}
void select_from_layer(int, int, int) {}
void subtract_layer_from_selection(int, int) {}
void get_pic_bitmap(int, int, plugin_bitmap_desc*) {}
void get_layer_bitmap(int, plugin_bitmap_desc*) {}
void get_mask_bitmap(int, plugin_bitmap_desc*) {}
void move_layer_before(int, int) {}
void move_layer_after(int, int) {}
int get_folder_end_id(int) { return -1; }
int get_parent_folder_id(int) { return -1; }
void layer_mask_to_selection(int, int) {}
const void* get_layer_tile(int, int, int, void*, int) { return nullptr; }

void create_popup_form(void*) {}
void hide_popups() {}
plugin_hwnd get_main_window() { return nullptr; }

}  // namespace

void init_plugin_api(plugin_interface* block) {
  block->host_set_config_int = set_config_int;
  block->host_get_config_int = get_config_int;
  block->host_exec_command = exec_command;
  block->host_get_command_state = get_command_state;
  block->host_set_color = set_color;
  block->host_get_color = get_color;
  block->host_set_color_hsv = set_color_hsv;
  block->host_get_color_hsv = get_color_hsv;
  block->host_set_color_state = set_color_state;
  block->host_get_state = get_state;
  block->host_get_folder = get_folder;
  block->host_get_brush_param_info = get_brush_param_info;
  block->host_set_brush_param = set_brush_param;
  block->host_get_brush_param = get_brush_param;
  block->host_new_pic = new_pic;
  block->host_open_pic = open_pic;
  block->host_activate_pic = activate_pic;
  block->host_is_pic_id_valid = is_pic_id_valid;
  block->host_is_layer_id_valid = is_layer_id_valid;
  block->host_get_pic_info = get_pic_info;
  block->host_get_layer_info = get_layer_info;
  block->host_get_layer_id = get_layer_id;
  block->host_get_current_layer_id = get_current_layer_id;
  block->host_set_current_layer = set_current_layer;
  block->host_get_sub_current_layer_id = get_sub_current_layer_id;
  block->host_set_sub_current_layer = set_sub_current_layer;
  block->host_get_pic_value = get_pic_value;
  block->host_get_pixel_format = get_pixel_format;
  block->host_get_tile_counter = get_tile_counter;
  block->host_get_tile_dirty_bits = get_tile_dirty_bits;
  block->host_get_layer_pic_id = get_layer_pic_id;
  block->host_get_layer_param = get_layer_param;
  block->host_set_layer_param = set_layer_param;
  block->host_show_layer_option_dialog = show_layer_option_dialog;
  block->host_get_blend_mode_count = get_blend_mode_count;
  block->host_get_blend_mode_key = get_blend_mode_key;
  block->host_get_blend_mode_name = get_blend_mode_name;
  block->host_select_from_layer = select_from_layer;
  block->host_subtract_layer_from_selection = subtract_layer_from_selection;
  block->host_get_pic_bitmap = get_pic_bitmap;
  block->host_get_layer_bitmap = get_layer_bitmap;
  block->host_get_mask_bitmap = get_mask_bitmap;
  block->host_move_layer_before = move_layer_before;
  block->host_move_layer_after = move_layer_after;
  block->host_get_folder_end_id = get_folder_end_id;
  block->host_get_parent_folder_id = get_parent_folder_id;
  block->host_layer_mask_to_selection = layer_mask_to_selection;
  block->host_get_layer_tile = get_layer_tile;
}

void init_plugin_window_api(plugin_interface* block) {
  block->host_create_popup_form = create_popup_form;
  block->host_hide_popups = hide_popups;
  block->host_get_main_window = get_main_window;
}

}  // namespace paint
