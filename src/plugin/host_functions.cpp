/*
 * Routes the plug-in's calls to the program through one shared interface block and builds layer
 * lists, names, icon paths and thumbnails on top of them. set_block stores the block, and the
 * wrappers look it up again on every call, so until it is set they answer their defaults. Most
 * wrappers go through call or call_or; those that fill a buffer or a bitmap descriptor test the
 * function themselves. The layer lists combine several wrappers, and the thumbnails pass a host
 * descriptor through bitmap_from_descriptor into an LBitmap.
 */
#include "plugin/host_functions.h"

#include <cstring>

#include "plugin/graphics/l_graphics.h"

namespace kvplus {

namespace {

// Held but not owned: nothing here frees the block, so it must stay alive for as long as it is
// set.
plugin_interface* g_block = nullptr;

// Calls the block's function field with args, or answers fallback.
template <auto field, class R, class... A>
R call_or(R fallback, A... args) {
  plugin_interface* b = g_block;
  // The field is a template argument, so each wrapper tests exactly the function it is about to
  // call.
  if (!b || !(b->*field)) return fallback;
  // The result is converted to the type of the fallback, so the fallback's type decides what the
  // wrapper gets back.
  return R((b->*field)(args...));
}

// The counterpart for functions without a result. Output arguments keep what the caller put in
// them when the call is not made, which is why the wrappers below clear theirs first.
template <auto field, class... A>
void call(A... args) {
  plugin_interface* b = g_block;
  if (b && b->*field) (b->*field)(args...);
}

// The length is bounded by the buffer, so text that fills it without a terminating zero is not
// read past its end.
std::string text_of(const char* buffer, size_t size) { return std::string(buffer, strnlen(buffer, size)); }

}  // namespace

plugin_interface* get_block() { return g_block; }
void set_block(plugin_interface* block) { g_block = block; }

void host_set_config_int(const char* key, int value) { call<&plugin_interface::host_set_config_int>(key, value); }
int host_get_config_int(const char* key, int d) {
  // The default goes in twice: as the answer when the function is missing, and as an argument for
  // the host itself.
  return call_or<&plugin_interface::host_get_config_int>(d, key, d);
}
void host_exec_command(int command) { call<&plugin_interface::host_exec_command>(command); }
void host_get_command_state(int command, int out[2]) {
  out[0] = out[1] = 0;
  call<&plugin_interface::host_get_command_state>(command, out);
}
void host_set_color(int slot, uint32_t rgb) { call<&plugin_interface::host_set_color>(slot, rgb); }
plugin_rgb host_get_color(int slot) {
  plugin_rgb out{0, 0, 0};
  call<&plugin_interface::host_get_color>(&out, slot);
  return out;
}
void host_set_color_hsv(int slot, int h, int s, int v) { call<&plugin_interface::host_set_color_hsv>(slot, h, s, v); }
void host_get_color_hsv(int out[3], int slot) {
  out[0] = out[1] = out[2] = 0;
  call<&plugin_interface::host_get_color_hsv>(out, slot);
}
void host_set_color_state(int kind, int value) { call<&plugin_interface::host_set_color_state>(kind, value); }
int host_get_state(int kind, int d) { return call_or<&plugin_interface::host_get_state>(d, kind, d); }
// The fallback 0 makes every id invalid without a host, so the list helpers below stop early.
bool host_is_pic_id_valid(int pic) { return call_or<&plugin_interface::host_is_pic_id_valid>(0, pic) != 0; }
bool host_is_layer_id_valid(int layer) { return call_or<&plugin_interface::host_is_layer_id_valid>(0, layer) != 0; }
bool host_get_pic_info(int pic, plugin_pic_info* out) {
  return call_or<&plugin_interface::host_get_pic_info>(0, pic, out) != 0;
}
bool host_get_layer_info(int layer, plugin_layer_info* out) {
  return call_or<&plugin_interface::host_get_layer_info>(0, layer, out) != 0;
}
int host_get_layer_id(int pic, int index) { return call_or<&plugin_interface::host_get_layer_id>(-1, pic, index); }
int host_get_current_layer_id(int pic) { return call_or<&plugin_interface::host_get_current_layer_id>(-1, pic); }
void host_set_current_layer(int pic, int layer) { call<&plugin_interface::host_set_current_layer>(pic, layer); }
int host_get_sub_current_layer_id(int pic) {
  return call_or<&plugin_interface::host_get_sub_current_layer_id>(-1, pic);
}
void host_set_sub_current_layer(int pic, int layer) {
  call<&plugin_interface::host_set_sub_current_layer>(pic, layer);
}
int host_get_pixel_format(int pic, int fallback) {
  return call_or<&plugin_interface::host_get_pixel_format>(fallback, pic);
}
int host_get_layer_pic_id(int layer) { return call_or<&plugin_interface::host_get_layer_pic_id>(-1, layer); }
int host_get_layer_param(int layer, int bit, int fallback) {
  return call_or<&plugin_interface::host_get_layer_param>(fallback, layer, bit);
}
void host_set_layer_param(int layer, int bit, int value) {
  call<&plugin_interface::host_set_layer_param>(layer, bit, value);
}
void host_show_layer_option_dialog(int layer) { call<&plugin_interface::host_show_layer_option_dialog>(layer); }
int host_get_blend_mode_count(int pixel_format, int fallback) {
  return call_or<&plugin_interface::host_get_blend_mode_count>(fallback, pixel_format);
}
int host_get_blend_mode_key(int pixel_format, int index, int fallback) {
  return call_or<&plugin_interface::host_get_blend_mode_key>(fallback, pixel_format, index);
}
void host_select_from_layer(int pic, int layer, bool add) {
  call<&plugin_interface::host_select_from_layer>(pic, layer, add ? 1 : 0);
}
void host_subtract_layer_from_selection(int pic, int layer) {
  call<&plugin_interface::host_subtract_layer_from_selection>(pic, layer);
}
bool host_get_layer_bitmap(int layer, plugin_bitmap_desc* out) {
  *out = plugin_bitmap_desc{};
  // The result tells only that the function exists and was called. Whether it delivered an image
  // shows in the descriptor, which bitmap_from_descriptor checks.
  if (!g_block || !g_block->host_get_layer_bitmap) return false;
  g_block->host_get_layer_bitmap(layer, out);
  return true;
}
bool host_get_mask_bitmap(int layer, plugin_bitmap_desc* out) {
  *out = plugin_bitmap_desc{};
  if (!g_block || !g_block->host_get_mask_bitmap) return false;
  g_block->host_get_mask_bitmap(layer, out);
  return true;
}
void host_move_layer_before(int layer, int target) { call<&plugin_interface::host_move_layer_before>(layer, target); }
void host_move_layer_after(int layer, int target) { call<&plugin_interface::host_move_layer_after>(layer, target); }
int host_get_folder_end_id(int layer) { return call_or<&plugin_interface::host_get_folder_end_id>(-1, layer); }
int host_get_parent_folder_id(int layer) { return call_or<&plugin_interface::host_get_parent_folder_id>(-1, layer); }
void host_layer_mask_to_selection(int layer, int kind) {
  call<&plugin_interface::host_layer_mask_to_selection>(layer, kind);
}
void host_hide_popups() { call<&plugin_interface::host_hide_popups>(); }
HWND host_get_main_window() {
  // The typed null makes the template's result a window handle; a bare nullptr would give it the
  // type nullptr_t.
  return static_cast<HWND>(call_or<&plugin_interface::host_get_main_window>(plugin_hwnd(nullptr)));
}

std::string get_app_folder() {
  // Zeroed, so a host that writes nothing leaves an empty string.
  char buffer[512] = {};
  if (!g_block || !g_block->host_get_folder) return "";
  g_block->host_get_folder(3, buffer, int(sizeof buffer));
  return text_of(buffer, sizeof buffer);
}

std::string get_icon_file_name(int command) {
  const char* file = nullptr;
  // Some entries carry a subfolder of their own: 1290 gives the program folder +
  // "/icon/cmd/clear_layer.png".
  switch (command) {
    case 1281: file = "new_layer.bmp"; break;
    case 1283: file = "del_layer.bmp"; break;
    case 1290: file = "cmd/clear_layer.png"; break;
    case 1337: file = "new_folder.bmp"; break;
    case 1363: file = "cmd/layer_move_up.png"; break;
    case 1364: file = "cmd/layer_move_down.png"; break;
    default: return "";
  }
  return get_app_folder() + "/icon/" + file;
}

std::string get_layer_name(int layer) {
  plugin_layer_info info{};
  if (!host_get_layer_info(layer, &info)) return "";
  return text_of(info.name, sizeof info.name);
}

std::string get_blend_mode_name(int value, int key) {
  if (!g_block || !g_block->host_get_blend_mode_name) return "?";
  char buffer[512] = {};
  g_block->host_get_blend_mode_name(value, key, buffer, int(sizeof buffer));
  return text_of(buffer, sizeof buffer);
}

namespace {

// A picture whose info cannot be read counts as having no layers, so the loops below do not run.
int layer_count_of(int pic) {
  plugin_pic_info info{};
  return host_get_pic_info(pic, &info) ? info.layer_count : 0;
}

// The end of a folder is an entry in the layer stack with an id of its own, told apart by
// folder_state 3. A layer whose info cannot be read is not taken for one.
bool is_folder_end(int layer) {
  plugin_layer_info info{};
  return host_get_layer_info(layer, &info) && info.folder_state == 3;
}

}  // namespace

std::vector<int> get_folder_children(int folder) {
  std::vector<int> out;
  // The id -1 also means "no parent", so an unchecked -1 could match the layers outside any
  // folder.
  if (!host_is_layer_id_valid(folder)) return out;
  const int pic = host_get_layer_pic_id(folder);
  // Higher indexes lie nearer the top, so counting down gives the promised order: with 3 layers,
  // 2, 1, 0.
  for (int index = layer_count_of(pic) - 1; index >= 0; --index) {
    const int id = host_get_layer_id(pic, index);
    if (is_folder_end(id)) continue;
    // The test looks at the immediate parent only, so layers inside a sub-folder do not match.
    if (host_get_parent_folder_id(id) == folder) out.push_back(id);
  }
  return out;
}

std::vector<int> get_top_level_layers(int pic) {
  std::vector<int> out;
  if (!host_is_pic_id_valid(pic)) return out;
  for (int index = layer_count_of(pic) - 1; index >= 0; --index) {
    const int id = host_get_layer_id(pic, index);
    if (is_folder_end(id)) continue;
    // The wrapper also answers -1 when the host function is missing; every layer other than an end
    // marker then counts as top level.
    if (host_get_parent_folder_id(id) != -1) continue;
    out.push_back(id);
  }
  return out;
}

std::shared_ptr<LBitmap> bitmap_from_descriptor(const plugin_bitmap_desc& desc, std::shared_ptr<LBitmap> existing,
                                                LGraphics& g) {
  const int w = desc.width, h = desc.height;
  // A row needs 3 bytes per pixel, so a width of 10 needs a stride of at least 30. A larger stride
  // is accepted, its extra bytes being padding; a negative one is refused.
  if (!desc.bits || w <= 0 || h <= 0 || desc.stride < w * 3) return nullptr;
  // Reusing a bitmap of the same size changes its pixels in place, so everyone else holding that
  // handle sees the new image.
  if (!existing || existing->size() != LSize{float(w), float(h)}) existing = g.create_bitmap(w, h);
  if (!existing) return nullptr;
  // Widened before multiplying, so the byte count is not computed in int.
  std::vector<unsigned char> rgba(size_t(w) * size_t(h) * 4);
  for (int i = 0; i < h; ++i) {
    // Flips the rows: with h = 3, output row 0 reads source row 2 and output row 2 reads source
    // row 0. The step is the stride, not w * 3, so padding is skipped.
    const uint8_t* src = desc.bits + size_t(h - 1 - i) * size_t(desc.stride);
    unsigned char* dst = rgba.data() + size_t(i) * size_t(w) * 4;
    for (int x = 0; x < w; ++x) {
      // Bytes 0 and 2 change places, turning B, G, R into R, G, B.
      dst[x * 4 + 0] = src[x * 3 + 2];
      dst[x * 4 + 1] = src[x * 3 + 1];
      dst[x * 4 + 2] = src[x * 3 + 0];
      dst[x * 4 + 3] = 255;
    }
  }
  // The output rows are packed without padding, so their pitch is w * 4 whatever the source stride
  // was.
  existing->copy_pixels({w, h, w * 4, rgba.data()});
  return existing;
}

std::shared_ptr<LBitmap> get_layer_thumbnail(int layer, std::shared_ptr<LBitmap> existing, LGraphics& g) {
  plugin_bitmap_desc desc{};
  // The caller's old image is not handed back here; a caller that assigns the result loses the
  // earlier thumbnail.
  if (!host_get_layer_bitmap(layer, &desc)) return nullptr;
  return bitmap_from_descriptor(desc, std::move(existing), g);
}

std::shared_ptr<LBitmap> get_mask_thumbnail(int layer, std::shared_ptr<LBitmap> existing, LGraphics& g) {
  plugin_bitmap_desc desc{};
  if (!host_get_mask_bitmap(layer, &desc)) return nullptr;
  // Moving the handle passes this function's reference on, and the result is either the same
  // bitmap refilled, a new one or null.
  return bitmap_from_descriptor(desc, std::move(existing), g);
}

}  // namespace kvplus
