/*
 * Passes a curve between the control and the brush as text. Both directions keep curve_text equal
 * to what is on screen, and Refresh compares against it before touching the curve.
 */
#include "panels/brush/brush_spline_ctrl.h"

#include "brush/record/brush_param.h"

namespace paint {

TBrushSplineCtrl::TBrushSplineCtrl(TComponent* owner) : TSplineCtrl(owner) {}

void TBrushSplineCtrl::Refresh() {
  c_brush_mgr* m = get_brush_mgr();
  if (!m) return;
  const std::string text = m->get_string_param(get_current_brush(), param_id);
  if (text == curve_text) return;
  SetCurveText(text);
  curve_text = text;
}

void TBrushSplineCtrl::Changed() {
  if (!current_curve || !current_curve->spline) return;
  // Cached before the write, so that a notice raised by set_string_param finds equal text in
  // Refresh and leaves the edited curve alone.
  curve_text = spline_to_text(current_curve->spline);
  if (c_brush_mgr* m = get_brush_mgr()) m->set_string_param(get_current_brush(), param_id, curve_text);
}

void TBrushSplineCtrl::BrushNotice(c_brush*, c_brush*) {
  Refresh();
  update_brush_ctrl_enabled(this, param_id);
}

void TBrushSplineCtrl::ParamNotice(c_brush*, int id) {
  if (id == brush_code_all || id == param_id) Refresh();
  update_brush_ctrl_enabled(this, param_id);
}

}  // namespace paint
