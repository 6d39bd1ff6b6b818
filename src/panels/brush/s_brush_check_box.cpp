/*
 * Keeps a tick and one brush parameter in step. SetParam binds the id and loads the first state,
 * Changed writes the tick out, and both notices come back through ParamChanged. Antialias branches
 * off in each direction because it is a field of the brush, not an entry of params.
 */
#include "panels/brush/s_brush_check_box.h"

#include "brush/record/brush_param.h"
#include "panels/brush/brush_param_meta.h"

namespace paint {

s_brush_check_box::s_brush_check_box(TComponent* owner) : sgui::TKVCheckBox(owner) {}

void s_brush_check_box::SetParam(int id) {
  param_id = static_cast<std::int16_t>(id);
  SetCaption(get_brush_param_label(id));
  ParamChanged(get_current_brush(), id);
  update_brush_ctrl_enabled(this, id);
}

void s_brush_check_box::Draw() {
  text_color = TColor(30 | 30 << 8 | 30 << 16);
  sgui::TKVCheckBox::Draw();
}

void s_brush_check_box::Changed() {
  c_brush* brush = get_current_brush();
  if (param_id == bp::antialias) {
    if (brush) brush->set_antialias(checked, true);
  } else if (c_brush_mgr* m = get_brush_mgr()) {
    m->set_param(brush, param_id, checked ? 1 : 0);
  }
}

void s_brush_check_box::BrushChanged(c_brush* brush) { ParamChanged(brush, brush_code_all); }

void s_brush_check_box::ParamChanged(c_brush* brush, int id) {
  // Without a brush the box keeps its last tick.
  if (!brush || (id != brush_code_all && id != param_id)) return;
  // The range test guards the params index; an id outside it leaves the tick unchanged.
  if (param_id == bp::antialias)
    SetChecked(brush->antialias);
  else if (param_id >= 0 && param_id < brush_param_count)
    SetChecked(brush->params[param_id].value_i32 != 0);
}

void s_brush_check_box::BrushNotice(c_brush* brush, c_brush*) {
  BrushChanged(brush);
  update_brush_ctrl_enabled(this, param_id);
}

void s_brush_check_box::ParamNotice(c_brush* brush, int id) {
  ParamChanged(brush, id);
  update_brush_ctrl_enabled(this, param_id);
}

}  // namespace paint
