/*
 * Answers the calls a plug-in makes through a C table of function pointers. Pictures and layers
 * are named by integer id, so a typical host function looks the id up, checks the result and the
 * output pointer, then reads or edits the model inside guarded, which turns an exception into a
 * fixed failure value. Text goes out through copy_to_buffer, and images through descriptors that
 * point at the program's own pixels. Blend modes travel as packed four-character keys, with the
 * program's own modes ahead of the plug-in ones. init_plugin_api and init_plugin_window_api store
 * the functions into an interface block.
 */
#include "plugin_host/host_api.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "app/app_access.h"
#include "app/services/color_mgr.h"
#include "app/dialog_ops.h"
#include "app/paint_app.h"
#include "app/pictures.h"
#include "base/dib/dib.h"
#include "base/edition.h"
#include "base/ids/cmd_ids.h"
#include "base/settings/tool_params.h"
#include "brush/record/brush_mgr.h"
#include "commands/execute_command.h"
#include "panels/brush/brush_param_meta.h"
#include "picture/blend_funcs.h"
#include "picture/blend_mode_names.h"
#include "picture/layer.h"
#include "picture/layer_mask.h"
#include "picture/layer_node.h"
#include "picture/tree/layer_tree.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "picture/ports/pic_listener.h"
#include "picture/edits/pic_set_cmd.h"
#include "picture/pic_tiles_info.h"
#include "picture/selection/selection_masks.h"
#include "platform/core/debug.h"
#include "platform/core/paths.h"
#include "plugin_host/kvp_root_widget.h"
#include "raster/blend/blend_key.h"
#include "picture/dib_cache.h"
#include "raster/pixel_format.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"
#include "sgui/ui_mgr.h"

namespace paint {

// The picture tells plug-ins its own change codes unchanged.
static_assert([] {
  // Each pair is an interface code and the picture's code of the same meaning. A renumbering on
  // either side stops the build here instead of making get_layer_param and set_layer_param misread
  // a change code. The folder state code, which those two also switch on, is not part of this
  // comparison.
  constexpr int same[][2] = {
      {kv_layer_change_visible, layer_change_visible},
      {kv_layer_change_opacity, layer_change_opacity},
      {kv_layer_change_blend_mode, layer_change_blend_mode},
      {kv_layer_change_clipping, layer_change_clipping},
      {kv_layer_change_name, layer_change_name},
      {kv_layer_change_preserve_transparency, layer_change_preserve_transparency},
  };
  for (const auto& pair : same)
    if (pair[0] != pair[1]) return false;
  return true;
}(), "the interface's layer change codes are the picture's");

using tile_type = t_tile<64, pixel_bytes>;

// The kind is tested before the state, because one-bit and alpha tiles must be widened to full
// pixels before a plug-in can read them, however they are stored.
const void* copy_tile_pixels(const tile_type* tile, void* buffer) {
  if (!tile) return nullptr;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  if (tile->kind == tile_kind_bits) {
    if (!tile->data || !out) return nullptr;
    tile->expand_bits(out);
    return out;
  }
  if (tile->kind == tile_kind_alpha) {
    if (!tile->data || !out) return nullptr;
    tile->expand_alpha(out);
    return out;
  }
  // Both of these states are written out by decompress_to and so need a buffer; the remaining
  // states hand out the tile's own block without one.
  if (tile->state == tile_plane || tile->state == tile_packed) {
    if (!out) return nullptr;
    tile->decompress_to(out);
    return out;
  }
  // Nothing is copied here and the buffer stays untouched, so the caller must read through the
  // returned pointer, not through the buffer it passed in.
  return tile->data;
}

namespace {

// A plug-in calls through a C interface: nothing may unwind into it. Every
// host function runs its body here and answers `failure` when the body throws.
template <class R, class F>
R guarded(const char* name, R failure, F&& body) {
  // R is deduced from the failure argument and the body's result is converted to it. The caller
  // evaluates the failure value before the body starts, so it must not depend on anything the body
  // works out.
  try {
    return body();
  } catch (const std::exception& e) {
    dputs(std::string("plug-in host function ") + name + " failed: " + e.what());
  } catch (...) {
    // Catches thrown objects that do not derive from std::exception; they carry no message to log,
    // so only the function name is written.
    dputs(std::string("plug-in host function ") + name + " failed");
  }
  return failure;
}

// A void body has no result to hand through guarded, so it is wrapped in one that returns a dummy
// 0, which is then dropped.
template <class F>
void guarded_void(const char* name, F&& body) {
  guarded<int>(name, 0, [&] {
    body();
    return 0;
  });
}

// At most size − 1 bytes, then NUL; nothing for a null buffer or size ≤ 0.
void copy_to_buffer(char* out, int out_size, const std::string& text) {
  // This test has to come first: with a size of 0 or less, out_size - 1 would be negative and turn
  // into a huge size_t in the next step. With a size of 512 and a text of 600 bytes, 511 bytes are
  // copied and out[511] becomes the NUL. The cut counts bytes, not characters.
  if (!out || out_size <= 0) return;
  const size_t n = std::min(text.size(), static_cast<size_t>(out_size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

// For the name fields of the plug-in records, which must therefore have room for at least 512
// bytes.
void copy_to_buffer512(char* out, const std::string& text) { copy_to_buffer(out, 512, text); }

// The lowest byte becomes the first component and the top byte is ignored: 0x00FF8040 gives
// Rgb(64, 128, 255).
Rgb rgb_from_int(uint32_t v) { return Rgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

// Checked before each slot reaches the colour manager, since the number comes straight from the
// plug-in.
bool valid_slot(int slot) { return slot == 0 || slot == 1; }

// A dynamic_cast of null gives null, so one test of the result covers both an unknown id and an
// object of another class.
Pic* pic_of(int id) { return dynamic_cast<Pic*>(find_pic(id)); }
Layer* layer_of(int id) { return dynamic_cast<Layer*>(find_layer(id)); }
// Turns a missing object into -1, the answer plug-ins get for "no such picture or layer" from the
// functions that return ids through here.
int id_of(CPicture* picture) { return picture ? picture->id : -1; }
int id_of(CLayer* layer) { return layer ? layer->id : -1; }
// Accepts a null layer, so callers can chain it after layer_of and test only the picture: a
// non-null picture proves the layer is non-null too.
Pic* pic_of_layer(Layer* layer) { return layer ? dynamic_cast<Pic*>(layer->get_picture()) : nullptr; }

// A bitmap descriptor of a 24-bit DIB; for none, zeros but the stride as it was.
void get_bitmap_desc(const c_dib24* dib, plugin_bitmap_desc* out) {
  if (!out) return;
  // The descriptor borrows the DIB's pixel memory, so it is of use only as long as the DIB keeps
  // that memory.
  if (dib && dib->bits) {
    *out = plugin_bitmap_desc{dib->bits, dib->width, dib->height, dib->stride};
  } else {
    out->bits = nullptr;
    out->width = out->height = 0;
  }
}

// Indices start at 0: with 4 columns, 0 to 3 pass and 4 fails. The picture must not be null.
bool in_grid(const CPicture* picture, int col, int row) {
  return col >= 0 && row >= 0 && col < picture->tile_cols && row < picture->tile_rows;
}

// The four plug-in names the host lists among its own five modes anyway.
bool is_builtin_name(const std::string& name) {
  return name == "通常" || name == "乗算" || name == "スクリーン" || name == "加算";
}

// The listed blend plug-in modes, in load order.
std::vector<const c_blend_func_data*> listed_plugin_modes() {
  std::vector<const c_blend_func_data*> out;
  c_services* services = get_services();
  // The list is rebuilt on every call and borrows its records from c_blend_funcs. Indexes from one
  // call match those of the next only while the records stay the same. Without services or the
  // blend function list it is empty.
  c_blend_funcs* funcs = services ? services->find<c_blend_funcs>() : nullptr;
  if (!funcs) return out;
  for (const auto& record : funcs->records)
    if (record && !is_builtin_name(record->name)) out.push_back(record.get());
  return out;
}

// Packs the first four bytes and fills a shorter key with zero bytes: "ab" becomes 'a', 'b', 0, 0,
// and "abcdef" is cut to 'a', 'b', 'c', 'd'. Plug-in modes must go out through this one function
// so that the mode list and get_layer_param report the same number.
uint32_t key_of_text(const std::string& key) {
  char c[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < 4 && i < key.size(); ++i) c[i] = key[i];
  return make_blend_key(c[0], c[1], c[2], c[3]);
}

// Relies on get_blend_mode_name answering "?" for a key it does not know; changing that answer
// would change which modes count as the program's own.
bool is_own_key(uint32_t key) { return get_blend_mode_name(key) != "?"; }

// ---- settings and commands ----

void set_config_int(const char* key, int value) {
  guarded_void("set_config_int", [&] {
    c_config_file* config = get_config_file();
    if (config && key) config->set_int(key, value);
  });
}

int get_config_int(const char* key, int default_value) {
  // The default serves in three places: when the body throws, when there is no config file or key,
  // and as the fallback handed to the config file itself.
  return guarded("get_config_int", default_value, [&] {
    c_config_file* config = get_config_file();
    return config && key ? config->get_int(key, default_value) : default_value;
  });
}

void exec_command(int id) {
  guarded_void("exec_command", [&] {
    // The plug-in's number is first turned into a program command id, and it is that result which
    // runs, not the raw number. A number without a command does nothing.
    if (const std::optional<int> command = cmd::id_from_outside(id)) execute_command(*command);
  });
}

// A number that names no id is neither enabled nor checked.
void get_command_state(int id, int* out) {
  guarded_void("get_command_state", [&] {
    if (!out) return;
    const std::optional<int> command = cmd::id_from_outside(id);
    // Both answers are worked out before either is stored, so a throw in one of the queries leaves
    // the plug-in's two ints as they were.
    const int enabled = command && is_command_enabled(*command) ? 1 : 0;
    const int checked = command && is_command_checked(*command) ? 1 : 0;
    out[0] = enabled;
    out[1] = checked;
  });
}

// ---- colours ----

void set_color(int slot, uint32_t rgb) {
  guarded_void("set_color", [&] {
    ColorMgr* m = get_app_color_mgr();
    if (m && valid_slot(slot)) m->set_color_at(slot, rgb_from_int(rgb));
  });
}

plugin_rgb* get_color(plugin_rgb* out, int slot) {
  // The failure value is the plug-in's own pointer, so after a throw it gets the pointer back with
  // the contents unwritten. A bad slot or a missing colour manager gives black instead.
  return guarded("get_color", out, [&] {
    if (!out) return out;
    ColorMgr* m = get_app_color_mgr();
    const Rgb c = m && valid_slot(slot) ? m->get_color_at(slot) : Rgb(0, 0, 0);
    *out = plugin_rgb{c.r, c.g, c.b};
    return out;
  });
}

void set_color_hsv(int slot, int h, int s, int v) {
  guarded_void("set_color_hsv", [&] {
    ColorMgr* m = get_app_color_mgr();
    // The casts keep the low 8 bits of s and v, so 255 stays 255 while 256 becomes 0. The hue is
    // passed on as a full int.
    if (m && valid_slot(slot)) m->set_hsv_at(slot, Hsv(h, static_cast<uint8_t>(s), static_cast<uint8_t>(v)));
  });
}

int* get_color_hsv(int* out, int slot) {
  return guarded("get_color_hsv", out, [&] {
    dputs(std::to_string(slot));
    if (!out) return out;
    ColorMgr* m = get_app_color_mgr();
    const Hsv c = m && valid_slot(slot) ? m->get_hsv_at(slot) : Hsv(0, 0, 0);
    // The array must hold three ints, in the order h, s, v.
    out[0] = c.h;
    out[1] = c.s;
    out[2] = c.v;
    return out;
  });
}

void set_color_state(int kind, int value) {
  guarded_void("set_color_state", [&] {
    ColorMgr* m = get_app_color_mgr();
    if (!m) return;
    // Kinds 0 and 1 match the same kinds in get_state, so a value read there can be written back
    // here; other kinds change nothing. The mask colour keeps only its low 8 bits.
    if (kind == 0) m->set_layer_mask_color(static_cast<uint8_t>(value));
    if (kind == 1) m->set_color_index(value);
  });
}

int get_state(int kind, int default_value) {
  return guarded("get_state", default_value, [&] {
    ColorMgr* m = get_app_color_mgr();
    switch (kind) {
      // Without a colour manager this kind answers 255, not the caller's default as kinds 1 and 2
      // do.
      case 0: return m ? int(m->get_layer_mask_color()) : 255;
      case 1: return m ? m->get_color_index() : default_value;
      case 2: return m ? (m->is_transparent_color() ? 1 : 0) : default_value;
      case 4: return layer_mask_paint_mode() ? 1 : 0;
      // No active picture is reported as 0 here, whereas the functions that go through id_of
      // report a missing picture as -1.
      case 5: return get_active_pic() ? get_active_pic()->id : 0;
      case 6: return is_command_checked(cmd::option_kisekae_assist) ? 1 : 0;
      default: return default_value;
    }
  });
}

void get_folder(int kind, char* out, int out_size) {
  guarded_void("get_folder", [&] {
    // The buffer is emptied first, so an unknown kind, or a throw while the folder is looked up,
    // still leaves the plug-in a valid empty string.
    copy_to_buffer(out, out_size, "");
    if (kind == 3) copy_to_buffer(out, out_size, get_kv_dir());
  });
}

// ---- brush parameters ----

void get_brush_param_info(int id, plugin_brush_param_info* out) {
  guarded_void("get_brush_param_info", [&] {
    if (!out) return;
    // All four values are fetched before the record is touched, so a throw from one of the lookups
    // cannot leave it half filled.
    const std::string jp = get_brush_param_name(id, false), en = get_brush_param_name(id, true);
    const double lo = get_brush_param_min(id), hi = get_brush_param_max(id);
    copy_to_buffer512(out->name_jp, jp);
    copy_to_buffer512(out->name_en, en);
    out->minimum = lo;
    out->maximum = hi;
  });
}

void set_brush_param_fn(int id, double value) {
  // The _fn suffix keeps this wrapper's name apart from set_brush_param, the program function it
  // calls. The id is passed on unchecked by the wrapper.
  guarded_void("set_brush_param", [&] { set_brush_param(id, value); });
}

double get_brush_param_fn(int id, double default_value) {
  return guarded("get_brush_param", default_value, [&] { return get_brush_param(id, default_value); });
}

// ---- pictures ----

int new_pic(int width, int height, const plugin_new_pic_spec* spec) {
  return guarded("new_pic", -1, [&] {
    c_new_canvas_info info;
    if (spec) {
      // Null texts in the spec are replaced by empty ones before they are stored. Without a spec,
      // info is not used at all and new_canvas_for_plugin receives null.
      info.folder = spec->folder ? spec->folder : "";
      info.name = spec->name ? spec->name : "";
      info.resolution = spec->resolution;
    }
    return id_of(new_canvas_for_plugin(width, height, spec ? &info : nullptr));
  });
}

int open_pic(const char* path) {
  // The plug-in sees the same -1 for a null path, for a file that gave no picture, and for an
  // exception while opening.
  return guarded("open_pic", -1, [&] { return path ? id_of(open_file(path)) : -1; });
}

void activate_pic(int id) {
  guarded_void("activate_pic", [&] {
    if (CPicture* picture = find_pic(id)) activate_picture_tab(picture);
  });
}

int is_pic_id_valid(int pic) { return find_pic(pic) ? 1 : 0; }
// Accepts a layer of any class, while functions that use layer_of need a Layer; a 1 here does not
// promise that those will answer for the same id.
int is_layer_id_valid(int layer) { return find_layer(layer) ? 1 : 0; }

int get_pic_info(int id, plugin_pic_info* out) {
  return guarded("get_pic_info", 0, [&] {
    CPicture* picture = find_pic(id);
    if (!picture || !out) return 0;
    // Counted before the record is written, so a throw here leaves it untouched.
    const int count = picture->get_layer_count();
    copy_to_buffer512(out->name, picture->name);
    out->layer_count = count;
    return 1;
  });
}

int get_pic_value(int id, int kind) {
  return guarded("get_pic_value", 0, [&] {
    CPicture* picture = find_pic(id);
    if (!picture) return 0;
    // A result of 0 is ambiguous: it stands for an unknown picture, an unknown kind, an exception,
    // or a kind 6 query while no operation runs.
    switch (kind) {
      case 1: return int(picture->width);
      case 2: return int(picture->height);
      // Must stay equal to the size parameter of tile_type, because get_layer_tile hands out
      // blocks of that tile type.
      case 3: return 64;
      case 4: return int(picture->tile_cols);
      case 5: return int(picture->tile_rows);
      case 6: return pic_operation_running(picture) ? 1 : 0;
      default: return 0;
    }
  });
}

// The picture id is ignored: the format belongs to the edition, so the answer is the same for
// every picture.
int get_pixel_format(int) { return edition().pixel_format; }

int get_tile_counter(int id, int col, int row) {
  return guarded("get_tile_counter", 0, [&] {
    CPicture* picture = find_pic(id);
    // The grid test must come before the lookup. A tile outside the grid answers 0, which a
    // plug-in cannot tell from a counter that stands at 0.
    return picture && in_grid(picture, col, row) ? picture->get_tile_counter(col, row) : 0;
  });
}

int get_tile_dirty_bits(int id, int col, int row) {
  return guarded("get_tile_dirty_bits", 0, [&] {
    CPicture* picture = find_pic(id);
    if (!picture || !in_grid(picture, col, row)) return 0;
    c_pic_tile_info* info = picture->get_tile_info(col, row);
    // The bits are only read; asking for them does not clear them.
    return info ? int(info->dirty) : 0;
  });
}

void get_pic_bitmap(int id, int level, plugin_bitmap_desc* out) {
  guarded_void("get_pic_bitmap", [&] {
    CPicture* picture = find_pic(id);
    // An unknown picture leaves the descriptor as it was, while a known picture without an image
    // at the requested level gets null bits and zero sizes below.
    if (!picture || !out) return;
    // A plug-in reads the whole image, as the layers are now: every tile
    // never composed or changed since is composed, redrawn or not. A tile
    // that cannot be composed (a damaged block) stays as it is: the plug-in
    // still gets the image.
    if (Pic* pic = dynamic_cast<Pic*>(picture)) {
      try {
        pic->compose_up_to_date();
      } catch (const std::exception& e) {
        dputs(std::string("get_pic_bitmap: ") + e.what());
      }
    }
    // The image pointers are picked only after composing, so they are the ones the picture holds
    // afterwards. Level 0 is the flat image and levels 1 to 3 are the reduced ones. Another level,
    // or a reduced image that does not exist, leaves dib null.
    const c_dib24* dib = nullptr;
    c_dib_cache* reduced = nullptr;
    switch (level) {
      case 0: dib = picture->flat_image; break;
      case 1: reduced = picture->reduced_2; break;
      case 2: reduced = picture->reduced_4; break;
      case 3: reduced = picture->reduced_8; break;
      default: break;
    }
    if (reduced) dib = reduced->image.get();
    get_bitmap_desc(dib, out);
  });
}

// ---- layers ----

int get_layer_info(int id, plugin_layer_info* out) {
  return guarded("get_layer_info", 0, [&] {
    Layer* layer = layer_of(id);
    if (!layer || !out) return 0;
    copy_to_buffer512(out->name, layer->name);
    // The same value that get_layer_param reports for kv_layer_change_folder_state.
    out->folder_state = layer->kind;
    out->opacity = layer->opacity;
    out->visible = layer->visible ? 1 : 0;
    out->has_mask = layer->has_mask() ? 1 : 0;
    return 1;
  });
}

int get_layer_id(int id, int index) {
  return guarded("get_layer_id", -1, [&] {
    CPicture* picture = find_pic(id);
    // The index is checked against the current count on each call, so a plug-in that walks the
    // layers can stop at the first -1.
    if (!picture || index < 0 || index >= picture->get_layer_count()) return -1;
    return id_of(picture->get_layer(index));
  });
}

int get_current_layer_id(int id) {
  return guarded("get_current_layer_id", -1, [&] {
    CPicture* picture = find_pic(id);
    return picture ? id_of(picture->get_current_layer()) : -1;
  });
}

void set_current_layer(int pic, int layer) {
  guarded_void("set_current_layer", [&] {
    Pic* picture = pic_of(pic);
    Layer* target = layer_of(layer);
    // An id that names no layer is ignored here, so the picture keeps its current layer.
    if (picture && target) picture->set_current_layer(target);
  });
}

int get_sub_current_layer_id(int id) {
  return guarded("get_sub_current_layer_id", -1, [&] {
    CPicture* picture = find_pic(id);
    return picture ? id_of(picture->get_sub_current_layer()) : -1;
  });
}

void set_sub_current_layer(int pic, int layer) {
  guarded_void("set_sub_current_layer", [&] {
    // Unlike set_current_layer, an id that names no layer is not ignored: it reaches the picture
    // as null.
    if (Pic* picture = pic_of(pic)) picture->set_sub_current_layer(layer_of(layer));
  });
}

int get_layer_pic_id(int id) {
  return guarded("get_layer_pic_id", -1, [&] {
    // Uses find_layer rather than layer_of, because the owning picture is known for a layer of any
    // class.
    CLayer* layer = find_layer(id);
    return layer ? id_of(layer->get_picture()) : -1;
  });
}

int get_layer_param(int id, int bit) {
  return guarded("get_layer_param", 0, [&] {
    Layer* layer = layer_of(id);
    if (!layer) return 0;
    switch (bit) {
      case kv_layer_change_visible: return layer->visible ? 1 : 0;
      case kv_layer_change_opacity: return int(layer->opacity);
      case kv_layer_change_blend_mode:  // a plug-in mode by the key the plug-in was given for it
        // Plug-in modes are stored under the shared key qass, which would not tell one from
        // another, so the record's own key is reported instead. It is packed as in
        // get_blend_mode_key, and the two can be compared.
        return static_cast<int>(layer->blend_func ? key_of_text(layer->blend_func->key) : layer->blend_key);
      case kv_layer_change_clipping: return layer->group_prev ? 1 : 0;
      case kv_layer_change_preserve_transparency: return layer->preserve_transparency ? 1 : 0;
      case kv_layer_change_folder_state: return int(layer->kind);
      default: return 0;
    }
  });
}

void set_layer_param(int id, int bit, int value) {
  guarded_void("set_layer_param", [&] {
    Layer* layer = layer_of(id);
    Pic* picture = pic_of_layer(layer);
    if (!picture) return;
    // Changes go through the picture's layer_edit instead of writing the fields that
    // get_layer_param reads. The folder state is the exception and is set through the picture
    // itself.
    c_layer_edit& edit = picture->layer_edit;
    switch (bit) {
      case kv_layer_change_visible: edit.set_visible(layer, value != 0); break;
      case kv_layer_change_opacity: edit.set_opacity(layer, value); break;
      case kv_layer_change_blend_mode: {
        // The layer model keeps a plug-in mode as "qass" with its record; a
        // key of the program's own table stays the program's mode.
        const uint32_t key = static_cast<uint32_t>(value);
        c_blend_func_data* func = is_own_key(key) ? nullptr : find_blend_func_by_code(key);
        // There are three outcomes: an own key is stored as it is with no record, a plug-in's code
        // becomes qass with its record, and a key that matches neither is passed on unchanged
        // without a record. Testing the own table first means a plug-in record cannot take over
        // one of the program's keys.
        edit.set_blend_mode(layer, func ? blend_keys::qass : key, func);
        break;
      }
      case kv_layer_change_clipping: edit.set_group_prev(layer, value != 0); break;
      case kv_layer_change_preserve_transparency: edit.set_preserve_transparency(layer, value != 0); break;
      case kv_layer_change_folder_state: picture->set_item_value(layer, value); break;
      default: break;
    }
  });
}

void show_layer_option_dialog_fn(int id) {
  guarded_void("show_layer_option_dialog", [&] {
    if (Layer* layer = layer_of(id)) show_layer_option_dialog(layer);
  });
}

void get_layer_bitmap(int id, plugin_bitmap_desc* out) {
  guarded_void("get_layer_bitmap", [&] {
    if (Layer* layer = layer_of(id)) get_bitmap_desc(layer->preview, out);
  });
}

void get_mask_bitmap(int id, plugin_bitmap_desc* out) {
  guarded_void("get_mask_bitmap", [&] {
    Layer* layer = layer_of(id);
    // An unknown layer and a layer without a mask both give an empty descriptor, whereas
    // get_layer_bitmap leaves the descriptor alone for an unknown layer.
    get_bitmap_desc(layer && layer->mask ? layer->mask->preview : nullptr, out);
  });
}

// Both layers must sit in one picture; the picture refuses a folder moved
// into its own run.
void move_layer_before(int id, int target) {
  guarded_void("move_layer_before", [&] {
    Layer* layer = layer_of(id);
    Layer* other = layer_of(target);
    if (layer && other) layer->move_before(other);
  });
}

void move_layer_after(int id, int target) {
  guarded_void("move_layer_after", [&] {
    Layer* layer = layer_of(id);
    Layer* other = layer_of(target);
    if (layer && other) layer->move_after(other);
  });
}

int get_folder_end_id(int id) {
  return guarded("get_folder_end_id", -1, [&] {
    Layer* layer = layer_of(id);
    Pic* picture = pic_of_layer(layer);
    // Reading layer is sound here because pic_of_layer gives a picture only for a layer that is
    // not null.
    if (!picture || !layer->is_folder()) return -1;
    Layer* end = find_folder_end(picture, layer);
    // The found layer is checked to be a folder end before its id goes out, so a plug-in never
    // takes an ordinary layer for the end of the folder.
    return end && end->is_folder_end() ? end->id : -1;
  });
}

int get_parent_folder_id(int id) {
  return guarded("get_parent_folder_id", -1, [&] {
    Layer* layer = layer_of(id);
    // A layer at the top level has no parent and answers -1, the same as an unknown id.
    return layer && layer->parent ? layer->parent->id : -1;
  });
}

const void* get_layer_tile(int id, int col, int row, void* buffer, int) {
  // The return type is spelled out because the body returns null, a const pointer and the
  // plug-in's own buffer, which would not deduce to one type.
  return guarded<const void*>("get_layer_tile", nullptr, [&]() -> const void* {
    CLayer* layer = find_layer(id);
    CPicture* picture = layer ? layer->get_picture() : nullptr;
    if (!layer || (picture && !in_grid(picture, col, row))) return nullptr;
    // The layer as it shows: a moved selection's pixels where they were
    // moved to. A tile they lie over exists only as a composite, which goes
    // into the buffer (none without one).
    Layer* own = dynamic_cast<Layer*>(layer);
    Pic* pic = pic_of_layer(own);
    // Only a Layer inside a Pic can have a moved selection over it; other layers show their stored
    // tile.
    if (!pic) return copy_tile_pixels(layer->get_tile(col, row), buffer);
    // The scratch tile lives only until this body returns, so no pointer into it may reach the
    // plug-in.
    c_scratch_tile floated(pic->tile_mgr);
    const tile_type* shown = lay_floats_over(pic, own, own->get_tile(col, row), col, row, floated.mgr, &floated.tile);
    // A result other than the scratch tile means that no composite was made, and copy_tile_pixels
    // may hand the tile out, without a copy if it is raw.
    if (shown != &floated.tile) return copy_tile_pixels(shown, buffer);
    t_tile_r<64, pixel_bytes> view(shown);
    if (!buffer || !view.data) return nullptr;
    // Copies one whole raw tile, so the plug-in's buffer must hold raw_size bytes.
    std::memcpy(buffer, view.data, tile_type::raw_size);
    return buffer;
  });
}

// ---- selections ----

void select_from_layer(int pic, int layer, int add) {
  guarded_void("select_from_layer", [&] {
    Pic* picture = pic_of(pic);
    Layer* source = layer_of(layer);
    if (!picture || !source) return;
    // The scope object lives until the body returns, so the selection change runs inside it.
    // Adding, replacing and subtracting share one command id.
    c_pic_set_cmd scope(picture, cmd::select_layer_thumbnail);
    picture->select_from_clayer(source, add != 0);
  });
}

void subtract_layer_from_selection(int pic, int layer) {
  guarded_void("subtract_layer_from_selection", [&] {
    Pic* picture = pic_of(pic);
    Layer* source = layer_of(layer);
    if (!picture || !source) return;
    c_pic_set_cmd scope(picture, cmd::select_layer_thumbnail);
    picture->subtract_clayer_from_selection(source);
  });
}

void layer_mask_to_selection(int id, int kind) {
  guarded_void("layer_mask_to_selection", [&] {
    Layer* layer = layer_of(id);
    Pic* picture = pic_of_layer(layer);
    if (!picture) return;
    // Kind 0 replaces the selection, 1 adds to it and 2 subtracts from it; other kinds do nothing.
    if (kind == 0) select_layer_mask(picture, layer);
    if (kind == 1) add_layer_mask_to_selection(picture, layer);
    if (kind == 2) subtract_layer_mask_from_selection(picture, layer);
  });
}

// ---- blend modes ----

int get_blend_mode_count(int) {
  // The failure value is 5 as well, so the program's own modes stay listed even if collecting the
  // plug-in modes throws.
  return guarded("get_blend_mode_count", 5, [] { return 5 + static_cast<int>(listed_plugin_modes().size()); });
}

int get_blend_mode_key(int, int index) {
  return guarded("get_blend_mode_key", -1, [&] {
    // The order is part of the interface: indexes 0 to 4 are these keys and plug-in modes start at
    // 5. The array size must agree with the 5 in get_blend_mode_count.
    static constexpr uint32_t own[5] = {blend_keys::norm, blend_keys::mul, blend_keys::scrn, blend_keys::lddg,
                                        blend_keys::colr};
    if (index >= 0 && index < 5) return static_cast<int>(own[index]);
    const auto modes = listed_plugin_modes();
    // Indexes 0 to 4 have already returned, so the first test catches negative ones. With two
    // plug-in modes, 5 and 6 are valid, while 7 gives 7 - 5 = 2, which is not below 2, and answers
    // -1.
    if (index < 5 || index - 5 >= static_cast<int>(modes.size())) return -1;
    return static_cast<int>(key_of_text(modes[index - 5]->key));
  });
}

void get_blend_mode_name_fn(int, int key, char* out, int out_size) {
  // A key outside the program's table comes out as "?", the same answer that is_own_key tests for.
  guarded_void("get_blend_mode_name",
               [&] { copy_to_buffer(out, out_size, get_blend_mode_name(static_cast<uint32_t>(key))); });
}

}  // namespace

// The block must not be null. Many entries share a signature, such as move_layer_before and
// move_layer_after, so the compiler does not notice two swapped assignments; check each name
// against its field when adding one.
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
  block->host_set_brush_param = set_brush_param_fn;
  block->host_get_brush_param = get_brush_param_fn;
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
  block->host_show_layer_option_dialog = show_layer_option_dialog_fn;
  block->host_get_blend_mode_count = get_blend_mode_count;
  block->host_get_blend_mode_key = get_blend_mode_key;
  block->host_get_blend_mode_name = get_blend_mode_name_fn;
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

// Fills fields that init_plugin_api does not touch, so the two calls may come in either order.
void init_plugin_window_api(plugin_interface* block) {
  block->host_create_popup_form = host_create_popup_form;
  block->host_hide_popups = hide_plugin_popups;
  block->host_get_main_window = host_get_main_window;
}

}  // namespace paint
