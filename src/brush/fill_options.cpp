/*
 * Reads the wand's and the bucket's settings from the tool parameters by numeric id. Both tools go
 * through one reader with their own id table, so they share defaults and ranges.
 */
#include "brush/fill_options.h"

#include <algorithm>

#include "base/text_helpers.h"
#include "base/tool_params.h"

namespace paint {

namespace {

int int_param(int id, int def, int low, int high) {
  const std::string text = get_tool_param_text(id, int_to_text(def));
  // The clamp applies to whatever was stored: an expand value of 99 comes back as 16.
  return std::clamp(text_to_int(text), low, high);
}

// The full int range keeps the clamp from changing anything; any value other than 0 is true.
bool bool_param(int id, bool def) { return int_param(id, def ? 1 : 0, INT32_MIN, INT32_MAX) != 0; }

struct option_ids {
  int all_layers, antialias, expand, tolerance, size, use_size, contiguous, target, use_selection;
};

c_seed_fill_options read(const option_ids& id) {
  c_seed_fill_options o;
  o.use_all_layers = bool_param(id.all_layers, true);
  o.antialias = bool_param(id.antialias, true);
  o.expand = int_param(id.expand, 0, 0, 16);
  o.tolerance = int_param(id.tolerance, 32, 0, 255);
  o.size = int_param(id.size, 30, 1, 3600);
  o.use_size = bool_param(id.use_size, false);
  o.contiguous = bool_param(id.contiguous, true);
  // These two ids are fixed, so both tools share the gap settings.
  o.close_gaps = bool_param(10109, false);
  o.gap = int_param(10110, 10, 1, 20);
  o.target = int_param(id.target, 0, 0, 1);
  o.use_selection = bool_param(id.use_selection, false);
  return o;
}

}  // namespace

c_seed_fill_options read_wand_options() {
  // Values follow the field order of option_ids, not numeric order: target is 10112 and
  // use_selection 10111. Swapped ids would still compile.
  return read({10101, 10102, 10103, 10104, 10105, 10106, 10107, 10112, 10111});
}

c_seed_fill_options read_bucket_options() {
  return read({10201, 10202, 10203, 10204, 10207, 10208, 10206, 10211, 10210});
}

int read_bucket_opacity() { return int_param(10205, 256, 0, 256); }

std::string read_wand_texture() { return get_tool_param_text(10108, fill_texture_none); }
std::string read_bucket_texture() { return get_tool_param_text(10209, fill_texture_none); }

bool wand_is_simple(const c_seed_fill_options& o) {
  // Tolerance, size and contiguous are not tested, since the fill handles them itself.
  return !o.antialias && o.expand == 0 && !o.close_gaps && !o.use_selection && o.target == 0;
}

}  // namespace paint
