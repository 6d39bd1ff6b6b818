// The numbered parameters of a brush and their descriptors.
//
// A brush keeps 62 numeric entries indexed by parameter id; every other part of
// the program (panels, files, scripts, plug-ins) addresses a setting by that id.
// Every id, its kind and its range are rows of brush_params.inc, and the code
// names them as bp::<name>. The numeric entries are walked (and stored) in the
// order of the descriptor lists below.
#pragma once

#include <cstdint>
#include <vector>

namespace paint {

// Number of numeric entries in a brush (ids 0..61).
constexpr int brush_param_count = 62;

// One numeric entry: the same value held three ways, read according to the kind.
struct c_brush_param {
  uint32_t value_u32 = 0;  // kind 0
  int32_t value_i32 = 0;   // kind 1
  double value_f64 = 0.0;  // kind 3
};

// Numeric kinds of the descriptors.
enum : uint8_t { brush_kind_unsigned = 0, brush_kind_signed = 1, brush_kind_real = 3 };
// The kinds of the other ids of the table: the pressure curves' texts, and the
// settings a brush keeps in fields of its own (size, blend mode, pressure
// flags, antialias, mix mode, name). Neither is a numbered entry.
enum : uint8_t { brush_kind_text = 4, brush_kind_field = 5 };

// The ids by name: bp::opacity, bp::ps_opacity, bp::prs_curve_size …
namespace bp {
#define KV_BP(id, name, kind, ...) inline constexpr int16_t name = id;
#include "brush/record/brush_params.inc"
}  // namespace bp

// The five pressure curves are kept and read by id - bp::prs_curve_size
// (the brush's texts, the engine's tables): their ids run without a gap.
static_assert(bp::prs_curve_opacity == bp::prs_curve_size + 1 && bp::prs_curve_supplement == bp::prs_curve_size + 2 &&
              bp::prs_curve_supplement_back == bp::prs_curve_size + 3 && bp::prs_curve_erase == bp::prs_curve_size + 4);

// Descriptor of a numeric parameter.
struct c_brush_param_info {
  uint8_t kind;
  int16_t id;
};

// Descriptor of a text parameter (the pressure curves 201..205).
struct c_brush_param_info_s {
  int16_t id;
};

// The 51 numeric descriptors in their fixed order (11 unsigned, 23 signed, 17 real):
// the order stored brushes hold them in, not the table's.
const std::vector<c_brush_param_info>& brush_param_infos();
// The descriptors of the text rows: the five pressure curves 201..205, in id
// order.
const std::vector<c_brush_param_info_s>& brush_string_param_infos();

// The range the brush engine holds a numeric parameter to, which the brush
// panel's sliders offer too (an on/off entry runs 0 … 1, a choice from its
// first to its last value); false for a parameter without such a range (the
// type id, the free rotation terms, the ids that are not numbered entries,
// unknown ids).
bool brush_param_range(int id, double& lo, double& hi);
// Whether every described numeric value lies in its range (and every real
// value is finite), and the values held to their ranges (a real value that
// is not finite becomes the low end of its range, or 0). A brush record keeps
// any value set by id; the brush engine paints with values held in range.
bool brush_params_in_range(const c_brush_param* params);
void hold_brush_params_in_range(c_brush_param* params);

// Notification codes beside the parameter ids.
enum : int16_t {
  brush_code_texture = 7,
  brush_code_tip = 9,
  brush_code_all = 999,
};

}  // namespace paint
