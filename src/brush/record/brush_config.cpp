/*
 * Writes brushes to a c_config_file and reads them back, under keys made of a prefix and either a
 * parameter id or a word such as ".tool". save_brush_config and load_brush_config handle the
 * settings shared by both kinds of brush. The custom-brush pair adds tip and texture names as
 * plain text, while load_brush turns such names back into pointers through the manager. Saving and
 * loading need that manager; without it they log a line and leave their target alone. The text
 * functions run the custom-brush pair over a temporary store.
 */
#include "brush/record/brush_config.h"

#include <cstdlib>
#include <exception>

#include "base/settings/config_file.h"
#include "brush/record/brush.h"
#include "brush/ports/brush_env.h"
#include "brush/record/brush_mgr.h"
#include "brush/brush_settings.h"
#include "brush/tips/brush_tip.h"
#include "brush/tips/texture_bitmap.h"

namespace paint {

namespace {

// Id 30 under the prefix "b" gives "b.n30". The ids are thus part of the stored format:
// renumbering a parameter would make existing files load into the wrong setting.
std::string key(const std::string& prefix, int id) { return prefix + ".n" + std::to_string(id); }

// Reads an unsigned entry: decimal digits with an optional sign, in
// -2147483648 … 4294967295 (the signed form of older files reads as its bits).
uint32_t get_u32(c_config_file& store, const std::string& k, uint32_t def) {
  const c_config_file::Item* item = store.find(k);
  if (!item) return def;
  const std::string& t = item->value;
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') i++;
  bool neg = false;
  // The index steps past either sign, but only a minus sets neg.
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  size_t digits = 0;
  long long v = 0;
  // Stopping after 12 digits keeps v far from overflowing. A thirteenth digit leaves i short of
  // the end, so the text is refused below; leading zeros count towards the 12.
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9' && digits < 12; i++, digits++) v = v * 10 + (t[i] - '0');
  if (neg) v = -v;
  // Refuses a lone sign (no digits), anything after the number, even a space, and values outside
  // the range; the caller then gets its default.
  if (digits == 0 || i != t.size() || v < INT32_MIN || v > UINT32_MAX) {
    brush_debug(("'" + t + "' is not a valid integer value").c_str());
    return def;
  }
  // The conversion wraps modulo 2^32, so "-1" comes back as 4294967295.
  return static_cast<uint32_t>(v);
}

// Everything load_brush_config may change, staged so that a failure leaves the
// brush as it was.
struct brush_values {
  c_brush_param params[brush_param_count];
  std::string curves[5];
  std::string tool, layer, color, name, blend_mode;
  // These last four have no initial value; load_brush_config assigns each of them inside its try
  // block before copying any to the brush.
  double size;
  uint32_t pressure_mode;
  bool antialias;
  int32_t mix_mode;
};

}  // namespace

void save_brush_config(c_config_file& store, const std::string& prefix, const c_brush& brush) {
  if (!get_brush_mgr()) {
    brush_debug("save brush error");
    return;
  }
  for (const c_brush_param_info& info : brush_param_infos()) {
    const c_brush_param& e = brush.params[info.id];
    switch (info.kind) {
      // Written as text and read back by get_u32, so values above 2147483647 survive the round
      // trip.
      case brush_kind_unsigned: store.set_string(key(prefix, info.id), std::to_string(e.value_u32)); break;
      case brush_kind_signed: store.set_int(key(prefix, info.id), e.value_i32); break;
      case brush_kind_real: store.set_double(key(prefix, info.id), e.value_f64); break;
      default: brush_debug("save brush error"); break;
    }
  }
  for (const c_brush_param_info_s& info : brush_string_param_infos())
    store.set_string(key(prefix, info.id), brush.get_string_param(info.id));
  store.set_string(prefix + ".tool", brush.tool);
  store.set_string(prefix + ".layer", brush.layer);
  store.set_string(prefix + ".color", brush.color);
  store.set_string(key(prefix, bp::name), brush.name);
  store.set_double(key(prefix, bp::size), brush.size);
  store.set_string(key(prefix, bp::blend_mode), brush.blend_mode);
  store.set_int(key(prefix, bp::pressure_mode), static_cast<int>(brush.pressure_mode));
  store.set_int(key(prefix, bp::antialias), brush.antialias ? 1 : 0);
  store.set_int(key(prefix, bp::mix_mode), brush.mix_mode);
}

void load_brush_config(c_config_file& store, const std::string& prefix, c_brush& brush) {
  if (!get_brush_mgr()) {
    brush_debug("load brush error");
    return;
  }
  brush_values v;
  try {
    // Starting from the brush's present entries keeps parameters that the descriptor table does
    // not list, and makes each present value the default for a missing key.
    for (int i = 0; i < brush_param_count; i++) v.params[i] = brush.params[i];
    for (const c_brush_param_info& info : brush_param_infos()) {
      c_brush_param& e = v.params[info.id];
      switch (info.kind) {
        case brush_kind_unsigned: e.value_u32 = get_u32(store, key(prefix, info.id), e.value_u32); break;
        case brush_kind_signed: e.value_i32 = store.get_int(key(prefix, info.id), e.value_i32); break;
        case brush_kind_real: e.value_f64 = store.get_double(key(prefix, info.id), e.value_f64); break;
        default: brush_debug("load brush error"); break;
      }
    }
    for (const c_brush_param_info_s& info : brush_string_param_infos())
      v.curves[info.id - bp::prs_curve_size] =
          store.get_string(key(prefix, info.id), brush.get_string_param(info.id));
    v.tool = store.get_string(prefix + ".tool", brush.tool);
    v.layer = store.get_string(prefix + ".layer", brush.layer);
    v.color = store.get_string(prefix + ".color", brush.color);
    v.name = store.get_string(key(prefix, bp::name), brush.name);
    // Clamped at this point because the copy below writes brush.size directly, past set_size.
    v.size = clamp_brush_size(store.get_double(key(prefix, bp::size), brush.size));
    v.blend_mode = store.get_string(key(prefix, bp::blend_mode), brush.blend_mode);
    v.pressure_mode = static_cast<uint32_t>(
        store.get_int(key(prefix, bp::pressure_mode), static_cast<int>(brush.pressure_mode)));
    v.antialias = store.get_int(key(prefix, bp::antialias), brush.antialias ? 1 : 0) != 0;
    v.mix_mode = store.get_int(key(prefix, bp::mix_mode), brush.mix_mode);
  } catch (const std::exception&) {
    brush_debug("load brush error");
    return;
  }
  // Reading is finished here, so a store that threw halfway has not touched the brush.
  for (int i = 0; i < brush_param_count; i++) brush.params[i] = v.params[i];
  for (int i = 0; i < 5; i++) brush.curves[i] = v.curves[i];
  brush.tool = v.tool;
  brush.layer = v.layer;
  brush.color = v.color;
  brush.name = v.name;
  brush.size = v.size;
  brush.blend_mode = v.blend_mode;
  brush.pressure_mode = v.pressure_mode;
  brush.antialias = v.antialias;
  // The kernels are not rebound here. load_brush does it afterwards through set_blend_mode;
  // another caller that wants to paint with the brush needs bind_kernels.
  brush.mix_mode = v.mix_mode;
}

void save_custom_brush(c_config_file& store, const std::string& prefix, const c_custom_brush& brush) {
  save_brush_config(store, prefix, brush);
  // The call above reports no result, so the manager is checked again; otherwise names would be
  // stored without the settings they belong to.
  if (!get_brush_mgr()) return;
  store.set_string(prefix + ".bitmap_file", brush.bitmap_file);
  store.set_string(prefix + ".bitmap_folder", brush.bitmap_folder);
  store.set_string(prefix + ".texture_file", brush.texture_file);
  store.set_string(prefix + ".texture_folder", brush.texture_folder);
}

void load_custom_brush(c_config_file& store, const std::string& prefix, c_custom_brush& brush) {
  load_brush_config(store, prefix, brush);
  if (!get_brush_mgr()) return;
  // Only names are read. The tip and texture pointers stay as they were; assign_from_custom looks
  // the names up for the brush it fills.
  brush.bitmap_file = store.get_string(prefix + ".bitmap_file", brush.bitmap_file);
  brush.bitmap_folder = store.get_string(prefix + ".bitmap_folder", brush.bitmap_folder);
  brush.texture_file = store.get_string(prefix + ".texture_file", brush.texture_file);
  brush.texture_folder = store.get_string(prefix + ".texture_folder", brush.texture_folder);
}

void save_brush(c_config_file& store, const std::string& prefix, const c_brush& brush) {
  save_brush_config(store, prefix, brush);
  if (!get_brush_mgr()) return;
  // A plain brush holds no folder names, so the folder keys are not written, and load_brush falls
  // back to an empty folder when the store has none.
  store.set_string(prefix + ".bitmap_file", brush.tip ? brush.tip->name : std::string());
  store.set_string(prefix + ".texture_file", brush.texture ? brush.texture->name : std::string());
}

void load_brush(c_config_file& store, const std::string& prefix, c_brush& brush) {
  load_brush_config(store, prefix, brush);
  if (!get_brush_mgr()) return;
  std::string tip_file = store.get_string(prefix + ".bitmap_file", "");
  std::string tip_folder = store.get_string(prefix + ".bitmap_folder", "");
  std::string tex_file = store.get_string(prefix + ".texture_file", "");
  std::string tex_folder = store.get_string(prefix + ".texture_folder", "");
  // An empty or absent name keeps the brush's present tip instead of clearing it; the texture
  // follows the same rule.
  if (!tip_file.empty()) brush.set_tip_bitmap(tip_file, tip_folder, false);
  if (!tex_file.empty()) brush.set_texture_by_name(tex_file, tex_folder, false);
  // Passing the brush its own name rebinds both kernels to the blend name and mix mode just
  // loaded. It is also the only step of the load that asks for a notification.
  brush.set_blend_mode(brush.blend_mode, true);
}

std::string make_brush_text(const c_brush& brush, bool shift_down) {
  c_custom_brush b;
  b.assign_from_brush(brush);
  // assign_from_brush does not copy the name, so it is added separately.
  b.name = brush.name;
  c_config_file store(0);
  // The prefix "b" has to match the one read_brush_text loads with.
  save_custom_brush(store, "b", b);
  return store.to_text(shift_down);
}

void read_brush_text(const std::string& text, c_custom_brush& brush) {
  c_config_file store(0);
  size_t start = 0;
  // Running one past the last character lets the final piece be parsed without a separator after
  // it: "a|b" gives "a" at i = 1 and "b" at i = 3. A "\r\n" pair also yields an empty piece, which
  // parse_line receives too.
  for (size_t i = 0; i <= text.size(); i++) {
    if (i == text.size() || text[i] == '\r' || text[i] == '\n' || text[i] == '|') {
      store.parse_line(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // Settings missing from the text keep the values the caller's brush came with.
  load_custom_brush(store, "b", brush);
}

}  // namespace paint
