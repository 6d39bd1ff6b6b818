#include "brush/record/brush_param.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace paint {

namespace {

// The kind of a row of the table; 0xFF for an id it does not hold.
constexpr uint8_t kind_of(int n) {
  switch (n) {
#define KV_BP(id, name, kind, ...) \
  case id: return brush_kind_##kind;
#include "brush/record/brush_params.inc"
    default: return 0xFF;
  }
}

// The numbered entries in the order brush files, settings stores and vector
// layers hold them. The files already written fix it: never reorder.
constexpr int16_t stored_order[] = {
    bp::opacity, bp::ps_opacity, bp::texture, bp::mix, bp::mix_s, bp::mix_layer, bp::jitter_h, bp::jitter_s,
    bp::jitter_v, bp::supplement, bp::supplement_s, bp::mix_a1, bp::mix_a2, bp::erase, bp::blur, bp::mix_blur,
    bp::correct, bp::bezier, bp::spacing, bp::texture_effect, bp::type, bp::spray, bp::jitter, bp::rot_mode,
    bp::rot, bp::min_size, bp::rand_min_size, bp::rot_random, bp::min_opacity, bp::invert_texture, bp::outline,
    bp::rot_point, bp::k_correct, bp::lattice, bp::lattice_snap, bp::border_width, bp::border_opacity, bp::bt1,
    bp::bt2, bp::prs_jitter, bp::prs_lattice, bp::prs_supplement, bp::prs_spacing, bp::prs_border_width,
    bp::correct_quality, bp::correct_strength, bp::layer_alpha_jitter, bp::rot_sin, bp::rot_sin_amp, bp::rot_cos,
    bp::rot_cos_amp,
};

// Every numbered entry of the table is stored once, and nothing else is.
static_assert([] {
  int numbered = 0;
#define KV_BP(id, name, kind, ...) numbered += int(brush_kind_##kind) <= int(brush_kind_real) && id < brush_param_count;
#include "brush/record/brush_params.inc"
  if (numbered != int(std::size(stored_order))) return false;
  for (int i = 0; i < int(std::size(stored_order)); ++i) {
    if (kind_of(stored_order[i]) > brush_kind_real) return false;
    for (int j = 0; j < i; ++j)
      if (stored_order[j] == stored_order[i]) return false;
  }
  return true;
}());

}  // namespace

const std::vector<c_brush_param_info>& brush_param_infos() {
  static const std::vector<c_brush_param_info> infos = [] {
    std::vector<c_brush_param_info> v;
    for (int16_t id : stored_order) v.push_back({kind_of(id), id});
    return v;
  }();
  return infos;
}

// The text rows in id order, which is also the order vector layers store them in.
const std::vector<c_brush_param_info_s>& brush_string_param_infos() {
  static const std::vector<c_brush_param_info_s> infos = [] {
    std::vector<c_brush_param_info_s> v;
#define KV_BP(id, name, kind, ...) \
  if (int(brush_kind_##kind) == int(brush_kind_text)) v.push_back({id});
#include "brush/record/brush_params.inc"
    return v;
  }();
  return infos;
}

bool brush_param_range(int id, double& lo, double& hi) {
  struct range {
    int16_t id;
    double lo, hi;
  };
  // The rows that give a range.
  static const range ranges[] = {
#define KV_BP(id, name, kind, ...) __VA_OPT__({id, __VA_ARGS__},)
#include "brush/record/brush_params.inc"
  };
  for (const range& r : ranges)
    if (r.id == id) {
      lo = r.lo;
      hi = r.hi;
      return true;
    }
  return false;
}

namespace {

// The value held to the parameter's range, by its kind.
c_brush_param held(const c_brush_param_info& info, c_brush_param e) {
  double lo = 0, hi = 0;
  const bool ranged = brush_param_range(info.id, lo, hi);
  if (info.kind == brush_kind_real) {
    if (!std::isfinite(e.value_f64)) e.value_f64 = lo;
    if (ranged) e.value_f64 = std::clamp(e.value_f64, lo, hi);
  } else if (ranged && info.kind == brush_kind_unsigned) {
    e.value_u32 = std::clamp(e.value_u32, uint32_t(lo), uint32_t(hi));
  } else if (ranged) {
    e.value_i32 = std::clamp(e.value_i32, int32_t(lo), int32_t(hi));
  }
  return e;
}

bool same(const c_brush_param_info& info, const c_brush_param& a, const c_brush_param& b) {
  if (info.kind == brush_kind_real) return a.value_f64 == b.value_f64;
  if (info.kind == brush_kind_unsigned) return a.value_u32 == b.value_u32;
  return a.value_i32 == b.value_i32;
}

}  // namespace

bool brush_params_in_range(const c_brush_param* params) {
  for (const c_brush_param_info& info : brush_param_infos())
    if (!same(info, held(info, params[info.id]), params[info.id])) return false;
  return true;
}

void hold_brush_params_in_range(c_brush_param* params) {
  for (const c_brush_param_info& info : brush_param_infos()) params[info.id] = held(info, params[info.id]);
}

}  // namespace paint
