// The numbered parameters of a brush and their descriptors.
//
// A brush keeps 62 numeric entries indexed by parameter id; every other part of
// the program (panels, files, scripts, plug-ins) addresses a setting by that id.
// Which ids exist and which numeric kind each one has is fixed by the two
// descriptor tables below; every walk over all parameters uses their order.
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

// Descriptor of a numeric parameter.
struct c_brush_param_info {
  uint8_t kind;
  int16_t id;
};

// Descriptor of a text parameter (the pressure curves 201..205).
struct c_brush_param_info_s {
  int16_t id;
};

// The 51 numeric descriptors in their fixed order (11 unsigned, 23 signed, 17 real).
const std::vector<c_brush_param_info>& brush_param_infos();
// The 5 text descriptors 201..205.
const std::vector<c_brush_param_info_s>& brush_string_param_infos();

// The values the brush controls offer for a numeric parameter (on/off as 0 and
// 1, a choice as its first and last value); false for a parameter without
// such a range (the type id, the free rotation terms, unknown ids).
bool brush_param_range(int id, double& lo, double& hi);
// Whether every described numeric value lies in its range (and every real
// value is finite), and the values held to their ranges (a real value that
// is not finite becomes the low end of its range, or 0). A brush record keeps
// any value set by id; the brush engine paints with values held in range.
bool brush_params_in_range(const c_brush_param* params);
void hold_brush_params_in_range(c_brush_param* params);

// The ids the code names; 1, 8, 10, 11, 15 and 98 to 100 are special ids,
// handled outside the table.
enum : int16_t {
  brush_id_size = 1,
  brush_id_blend_mode = 8,
  brush_id_pressure_mode = 10,
  brush_id_antialias = 11,
  brush_id_bezier = 12,
  brush_id_mix_mode = 15,
  brush_id_type = 22,
  brush_id_invert_texture = 30,
  // On: the brush's outline follows the pointer over the canvas.
  brush_id_outline = 33,
  // "ps opacity": below 256 a stroke is painted at full strength and laid
  // over the layer at this opacity when it ends.
  brush_id_ps_opacity = 48,
  brush_id_prs_opacity = 98,
  brush_id_prs_size = 99,
  brush_id_name = 100,
};

// Notification codes beside the parameter ids.
enum : int16_t {
  brush_code_texture = 7,
  brush_code_tip = 9,
  brush_code_all = 999,
};

}  // namespace paint
