/*
 * Gathers the wand's and the bucket's settings into one options struct, so the fill code need not
 * know which tool was clicked. Each tool's reader hands its own setting ids to the shared read(),
 * which fetches the values and holds the numbers to their ranges. Nothing is kept between calls.
 */
#include "brush/fill/fill_options.h"

#include <algorithm>

#include "base/settings/param_registry.h"
#include "base/settings/tool_params.h"

namespace paint {

namespace {

// A stored value may lie outside the range the panels offer; the fills size
// their work by these, so they take them held to that range.
int int_param(int id, int low, int high) { return std::clamp(get_param_int(id), low, high); }

// Filled by position with plain ints, so a changed order here still compiles and silently mixes up
// settings. The bucket's ids do not rise in this order.
struct option_ids {
  int all_layers, antialias, expand, tolerance, size, use_size, contiguous, target, use_selection;
};

c_seed_fill_options read(const option_ids& id) {
  c_seed_fill_options o;
  o.use_all_layers = get_param_bool(id.all_layers);
  o.antialias = get_param_bool(id.antialias);
  o.expand = int_param(id.expand, 0, 16);
  o.tolerance = int_param(id.tolerance, 0, 255);
  o.size = int_param(id.size, 1, 3600);
  o.use_size = get_param_bool(id.use_size);
  o.contiguous = get_param_bool(id.contiguous);
  o.close_gaps = get_param_bool(10109);
  o.gap = int_param(10110, 1, 20);
  o.target = int_param(id.target, 0, 1);
  o.use_selection = get_param_bool(id.use_selection);
  return o;
}

}  // namespace

c_seed_fill_options read_wand_options() {
  return read({10101, 10102, 10103, 10104, 10105, 10106, 10107, 10112, 10111});
}

c_seed_fill_options read_bucket_options() {
  return read({10201, 10202, 10203, 10204, 10207, 10208, 10206, 10211, 10210});
}

int read_bucket_opacity() { return int_param(10205, 0, 256); }

std::string read_wand_texture() { return get_tool_param_text(10108, fill_texture_none); }
std::string read_bucket_texture() { return get_tool_param_text(10209, fill_texture_none); }

// Tolerance, size limit, contiguous and all layers may have any value, since the simple path
// handles them itself.
bool wand_is_simple(const c_seed_fill_options& o) {
  return !o.antialias && o.expand == 0 && !o.close_gaps && !o.use_selection && o.target == 0;
}

}  // namespace paint
