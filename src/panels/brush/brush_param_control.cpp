/*
 * Decides by parameter id which kind of control edits it, then makes that control with its look
 * taken from the interface settings. create_brush_param_control tries the groups of ids for
 * sliders and check boxes first, then the single ids that have a list, and hands the rest to the
 * curve control. The four makers below it can also be called directly.
 */
#include "panels/brush/brush_param_control.h"

#include "base/settings/ui_config.h"
#include "brush/record/brush_param.h"
#include "panels/brush/brush_menu_list.h"
#include "panels/brush/brush_param_meta.h"
#include "panels/brush/brush_slider.h"
#include "panels/brush/brush_spline_ctrl.h"
#include "panels/brush/s_brush_check_box.h"
#include "panels/brush/texture_effect_list.h"

namespace paint {

namespace {

const char* const kDefaultFont = "MSゴシック";

bool in(int id, std::initializer_list<int> ids) {
  for (int i : ids)
    if (i == id) return true;
  return false;
}

// The three spans rely on the ids being consecutive: an id added between the ends of one becomes a
// slider without being named here.
bool is_plain_slider_id(int id) {
  return in(id, {bp::opacity, bp::mix, bp::texture, bp::mix_s, bp::supplement_s, bp::correct, bp::blur, bp::rot,
                 bp::rot_point, bp::correct_strength}) ||
         (id >= bp::rand_min_size && id <= bp::min_opacity) || (id >= bp::lattice && id <= bp::border_opacity) ||
         (id >= bp::ps_opacity && id <= bp::bt2);
}

}  // namespace

TControl* create_brush_param_control(int id) {
  if (in(id, {bp::size, bp::spacing, bp::supplement, bp::jitter})) return create_brush_slider2(id);
  if (is_plain_slider_id(id)) return create_brush_slider(id);
  if (in(id, {bp::antialias, bp::bezier, bp::spray, bp::invert_texture, bp::outline, bp::k_correct}))
    return create_brush_check_box(id);
  switch (id) {
    case bp::blend_mode: return new s_brush_blend_mode_list(nullptr);
    case bp::pressure_mode: return new s_brush_prs_mode_list(nullptr);
    case bp::mix_mode: return new s_brush_mix_mode_list(nullptr);
    case bp::texture_effect: return new TBrushTextureEffectList(nullptr);
    case bp::type: return new s_brush_type_list(nullptr);
    case bp::rot_mode: return new s_brush_rot_mode_list(nullptr);
    // An id that no group knows also ends here, so there is a control for every id.
    default: return create_brush_curve_control(id);
  }
}

TBrushSlider* create_brush_slider(int id) {
  auto* s = new TBrushSlider(nullptr);
  s->SetHeight(get_ui_config_int("slider_height", 20));
  s->font_size = get_ui_config_int("slider_font_size", 8);
  s->font_name = get_ui_config_string("slider_font_name", kDefaultFont);
  setup_brush_slider(s, id);
  update_brush_ctrl_enabled(s, id);
  return s;
}

TBrushSlider2* create_brush_slider2(int id) {
  auto* s = new TBrushSlider2(nullptr);
  s->SetWidth(100);
  s->SetHeight(get_ui_config_int("slider_height", 20));
  // Reads the same setting as create_brush_slider; only the fallback differs, 9 here and 8 there.
  // Once the setting exists, both kinds of slider follow it.
  s->font_size = get_ui_config_int("slider_font_size", 9);
  s->font_name = get_ui_config_string("slider_font_name", kDefaultFont);
  // The enabled state is not touched: size, spacing, supplement and jitter, the ids sent here by
  // create_brush_param_control, have rows that apply always.
  setup_brush_slider(s, id);
  return s;
}

s_brush_check_box* create_brush_check_box(int id) {
  auto* b = new s_brush_check_box(nullptr);
  b->SetHeight(get_ui_config_int("check_box_height", 20));
  b->font_size = get_ui_config_int("check_box_font_size", 9);
  b->font_name = get_ui_config_string("check_box_font_name", kDefaultFont);
  b->SetParam(id);
  return b;
}

TBrushSplineCtrl* create_brush_curve_control(int id) {
  auto* c = new TBrushSplineCtrl(nullptr);
  c->SetBounds(c->Left(), c->Top(), 100, get_ui_config_int("curve_control_height", 100));
  // Narrowed to 16 bits, the width in which the parameter notices carry an id.
  c->param_id = static_cast<std::int16_t>(id);
  c->Refresh();
  // Empty for an id without a row in the parameter table.
  c->caption = get_brush_param_label(id);
  update_brush_ctrl_enabled(c, id);
  return c;
}

}  // namespace paint
