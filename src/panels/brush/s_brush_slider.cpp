/*
 * Turns the compact slider into a view of the brush. The base class's dragging and typing both end
 * in SetValue, which here sends the clamped number on instead of storing it; ParamChanged is the
 * way back and the place where value is set.
 */
#include "panels/brush/s_brush_slider.h"

#include <algorithm>

#include "brush/record/brush_param.h"
#include "panels/brush/brush_param_meta.h"

namespace paint {

s_brush_slider::s_brush_slider(TComponent* owner) : s_slider(owner) {}

void s_brush_slider::SetParam(int id) {
  param_id = static_cast<std::int16_t>(id);
  caption = get_brush_param_label(id);
  min = get_brush_param_min(id);
  max = get_brush_param_max(id);
  display_max = get_brush_param_display_max(id);
  bar_color = get_brush_param_bar_color(id);
  decimals = brush_param_shows_decimals(id);
  update_brush_ctrl_enabled(this, id);
  // A new slider shows the brush's value at once, not its own default.
  ParamChanged(get_current_brush(), brush_code_all);
}

void s_brush_slider::SetValue(double v) {
  c_brush* brush = get_current_brush();
  if (!brush) return;
  // The bounds are ordered first because std::clamp is undefined when the low one exceeds the high
  // one.
  v = std::clamp(v, std::min(min, max), std::max(min, max));
  if (param_id == bp::size)
    set_brush_size_from_control(brush, v, dragging);
  else if (c_brush_mgr* m = get_brush_mgr())
    m->set_param(brush, param_id, v);
  Invalidate();
}

void s_brush_slider::BrushChanged(c_brush* brush) { ParamChanged(brush, brush_code_all); }

void s_brush_slider::ParamChanged(c_brush* brush, int id) {
  if (id != brush_code_all && id != param_id) return;
  c_brush_mgr* m = get_brush_mgr();
  if (!m) return;
  // Assigned directly: going through SetValue would write the number just read back to the brush.
  value = m->get_param(brush, param_id, 0);
  Invalidate();
}

void s_brush_slider::BrushNotice(c_brush* brush, c_brush*) {
  BrushChanged(brush);
  update_brush_ctrl_enabled(this, param_id);
}

void s_brush_slider::ParamNotice(c_brush* brush, int id) {
  ParamChanged(brush, id);
  update_brush_ctrl_enabled(this, param_id);
}

}  // namespace paint
