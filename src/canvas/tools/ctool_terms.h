// Small words the tool routines are written in, shared so that each is said
// once: the picture behind the tool set's CPicture, a view point as a path
// point, the shape tools' parameters, key and rounding helpers.
#pragma once

#include <cmath>

#include "base/settings/param_registry.h"
#include "base/math/point.h"
#include "picture/pic.h"
#include "picture/vector/pic_path.h"
#include "platform/core/key_state.h"

namespace paint::ctool_terms {

// The shapes' pressure (percent of full weight), opacity and antialias switch.
inline constexpr int shape_pressure_param = 10501;
inline constexpr int shape_opacity_param = 10601;
inline constexpr int shape_antialias_param = 10602;
// A press (or a lasso outline) that never leaves this many window pixels from
// where it started is a click, not a drag.
inline constexpr double click_radius = 5;

inline Pic* as_pic(CPicture* picture) { return dynamic_cast<Pic*>(picture); }
inline c_path_point at(double x, double y) { return c_path_point{x, y}; }
inline c_path_point at(c_dpoint p) { return at(p.x, p.y); }
// The weight the clicked anchors of the curve, polyline and quadrilateral get.
inline double clicked_weight() { return get_param_int(shape_pressure_param) * 0.01; }
inline int trunc_int(double v) { return int(std::trunc(v)); }
inline bool key_down(int vk) { return GetKeyState(vk) < 0; }
inline void set_command(CPicture* picture, int id) {
  if (Pic* p = as_pic(picture)) p->set_command(id, nullptr);
}

}  // namespace paint::ctool_terms
