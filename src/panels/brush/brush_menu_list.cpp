#include "panels/brush/brush_menu_list.h"

#include "brush/brush_param.h"

namespace paint {

namespace {

constexpr std::int16_t kRotationMode = 25;

}  // namespace

s_brush_menu_list::s_brush_menu_list(TComponent* owner) : sgui::TMenuList(owner) {
  text_color = TColor(30 | 30 << 8 | 30 << 16);
}

void s_brush_menu_list::Changed() {
  if (c_brush_mgr* m = get_brush_mgr()) m->set_param(get_current_brush(), param_id, selected_tag);
}

void s_brush_menu_list::BrushChanged(c_brush* brush, c_brush*) { ParamChanged(brush, brush_code_all); }

void s_brush_menu_list::ParamChanged(c_brush* brush, int id) {
  if (id != param_id && id != brush_code_all) return;
  if (c_brush_mgr* m = get_brush_mgr()) SelectTag(static_cast<int>(m->get_param(brush, param_id, 0)));
}

void s_brush_menu_list::BrushNotice(c_brush* brush, c_brush* old) {
  BrushChanged(brush, old);
  update_brush_ctrl_enabled(this, param_id);
}

void s_brush_menu_list::ParamNotice(c_brush* brush, int id) {
  ParamChanged(brush, id);
  update_brush_ctrl_enabled(this, param_id);
}

s_brush_blend_mode_list::s_brush_blend_mode_list(TComponent* owner) : s_brush_menu_list(owner) {
  param_id = brush_id_blend_mode;
}

s_brush_type_list::s_brush_type_list(TComponent* owner) : s_brush_menu_list(owner) {
  param_id = brush_id_type;
  ParamChanged(get_current_brush(), param_id);
}

s_brush_prs_mode_list::s_brush_prs_mode_list(TComponent* owner) : s_brush_menu_list(owner) {
  param_id = brush_id_pressure_mode;
}

s_brush_mix_mode_list::s_brush_mix_mode_list(TComponent* owner) : s_brush_menu_list(owner) {
  param_id = brush_id_mix_mode;
  ParamChanged(get_current_brush(), param_id);
}

s_brush_rot_mode_list::s_brush_rot_mode_list(TComponent* owner) : s_brush_menu_list(owner) {
  param_id = kRotationMode;
  selected_tag = -1;
  ParamChanged(get_current_brush(), param_id);
}

void s_brush_rot_mode_list::ParamChanged(c_brush* brush, int) {
  if (brush) SelectTag(brush->params[kRotationMode].value_i32);
}

}  // namespace paint
