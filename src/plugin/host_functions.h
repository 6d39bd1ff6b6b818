// The plug-in's way into the program: the interface block that
// "kv_plus_init" received, one wrapper per host function the plug-in calls,
// and the helpers built on them. When the block or a function in it is
// missing, the call is not made and the wrapper answers its default: 0 for
// counts, flags, states and colours, −1 for ids, "" for names, no image for
// bitmaps (the caller's default where the function takes one). Nothing here
// treats a missing function as an error.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/gui_types.h"
#include "plugin_host/plugin_interface.h"

namespace kvplus {

class LBitmap;
class LGraphics;

// The block, or null before "kv_plus_init" (and in tests without a host).
plugin_interface* get_block();
void set_block(plugin_interface* block);

// --- host functions ---
void host_set_config_int(const char* key, int value);
int host_get_config_int(const char* key, int default_value);
// command: the program's id less 0x8000.
void host_exec_command(int command);
// out[0] enabled, out[1] checked; both 0 without the function.
void host_get_command_state(int command, int out[2]);
void host_set_color(int slot, uint32_t rgb);
plugin_rgb host_get_color(int slot);
void host_set_color_hsv(int slot, int h, int s, int v);
// out: hue, saturation, value.
void host_get_color_hsv(int out[3], int slot);
void host_set_color_state(int kind, int value);
int host_get_state(int kind, int default_value);
bool host_is_pic_id_valid(int pic);
bool host_is_layer_id_valid(int layer);
// False (out untouched) for a bad id or without the function.
bool host_get_pic_info(int pic, plugin_pic_info* out);
bool host_get_layer_info(int layer, plugin_layer_info* out);
int host_get_layer_id(int pic, int index);
int host_get_current_layer_id(int pic);
void host_set_current_layer(int pic, int layer);
int host_get_sub_current_layer_id(int pic);
void host_set_sub_current_layer(int pic, int layer);
// The build's pixel format (1 colour, 2 grey); fallback without the function.
int host_get_pixel_format(int pic = -1, int fallback = 0);
int host_get_layer_pic_id(int layer);
int host_get_layer_param(int layer, int bit, int fallback = 0);
void host_set_layer_param(int layer, int bit, int value);
void host_show_layer_option_dialog(int layer);
int host_get_blend_mode_count(int pixel_format, int fallback = 0);
int host_get_blend_mode_key(int pixel_format, int index, int fallback = -1);
void host_select_from_layer(int pic, int layer, bool add);
void host_subtract_layer_from_selection(int pic, int layer);
// False (out zeroed) without the function.
bool host_get_layer_bitmap(int layer, plugin_bitmap_desc* out);
bool host_get_mask_bitmap(int layer, plugin_bitmap_desc* out);
void host_move_layer_before(int layer, int target);
void host_move_layer_after(int layer, int target);
int host_get_folder_end_id(int layer);
int host_get_parent_folder_id(int layer);
void host_layer_mask_to_selection(int layer, int kind);
// Window functions.
void host_hide_popups();
HWND host_get_main_window();

// --- helpers ---
// The program folder; "" without the function.
std::string get_app_folder();
// The icon of a command (program id less 0x8000): the program folder +
// "/icon/" + its file, or "" for a command without one.
std::string get_icon_file_name(int command);
std::string get_layer_name(int layer);
// "?" without the function.
std::string get_blend_mode_name(int value, int key);
// A folder's direct children, from the top of the stack down; a closed
// sub-folder is listed, its children and every end marker are not.
std::vector<int> get_folder_children(int folder);
// The layers outside any folder, from the top of the stack down.
std::vector<int> get_top_level_layers(int pic);
// The bottom-up B, G, R rows of a host bitmap as a top-down RGBA bitmap with
// alpha 255, in existing when its size matches. No image (and existing
// dropped) for a descriptor without pixels, a size ≤ 0 or a stride shorter
// than a row: those come from the program and are not walked.
std::shared_ptr<LBitmap> bitmap_from_descriptor(const plugin_bitmap_desc& desc, std::shared_ptr<LBitmap> existing,
                                                LGraphics& g);
std::shared_ptr<LBitmap> get_layer_thumbnail(int layer, std::shared_ptr<LBitmap> existing, LGraphics& g);
std::shared_ptr<LBitmap> get_mask_thumbnail(int layer, std::shared_ptr<LBitmap> existing, LGraphics& g);

}  // namespace kvplus
