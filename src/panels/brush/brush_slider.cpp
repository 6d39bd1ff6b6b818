/*
 * Links both slider classes to one brush parameter through shared free functions.
 * setup_brush_slider has to run first: it stores the id in user_id, which the write, the refresh
 * and the notice filters all read. User changes leave through ChangeDone; notices from the manager
 * come back through BrushNotice or ParamNotice and reload the value.
 */
#include "panels/brush/brush_slider.h"

#include "brush/record/brush_param.h"
#include "panels/brush/brush_param_meta.h"

namespace paint {

void apply_brush_slider_value(int id, double value, bool dragging) {
  c_brush* brush = get_current_brush();
  if (!brush) return;
  if (id == bp::size)
    set_brush_size_from_control(brush, value, dragging);
  else if (c_brush_mgr* m = get_brush_mgr())
    m->set_param(brush, static_cast<std::int16_t>(id), value);
}

void setup_brush_slider(sgui::TKVSlider* slider, int id) {
  c_brush_slider_form form;
  if (get_brush_slider_form(id, form)) {
    slider->SetCaption(form.caption);
    slider->SetRange(form.min, form.max);
    // A form without a display maximum assigns nothing here.
    if (form.display_max) slider->display_max = *form.display_max;
    if (form.whole_steps) slider->steps = 1;
  } else {
    // No panel row (the rotation wave 56..59): the metadata describes it.
    slider->SetCaption(get_brush_param_label(id));
    slider->SetRange(get_brush_param_min(id), get_brush_param_max(id));
    slider->display_max = get_brush_param_display_max(id);
  }
  // The size too is bound by its id, so its changes reach the brush.
  slider->user_id = id;
  // Comes last because the refresh looks the parameter up by user_id; any earlier it would fetch
  // the value of the previous id.
  refresh_brush_slider(slider);
}

void refresh_brush_slider(sgui::TKVSlider* slider) {
  c_brush_mgr* m = get_brush_mgr();
  slider->SetValue(m ? m->get_param(get_current_brush(), static_cast<std::int16_t>(slider->user_id), 0) : 0);
}

TBrushSlider::TBrushSlider(TComponent* owner) : sgui::TKVSlider(owner) {}

void TBrushSlider::ChangeDone() { apply_brush_slider_value(user_id, value, dragging); }

void TBrushSlider::BrushNotice(c_brush*, c_brush*) {
  refresh_brush_slider(this);
  update_brush_ctrl_enabled(this, user_id);
}

void TBrushSlider::ParamNotice(c_brush*, int id) {
  // The enabled check stands outside this test, so a change of some other parameter re-evaluates
  // it too.
  if (id == brush_code_all || id == user_id) refresh_brush_slider(this);
  update_brush_ctrl_enabled(this, user_id);
}

TBrushSlider2::TBrushSlider2(TComponent* owner) : sgui::TKVSlider2(owner) {}

void TBrushSlider2::ChangeDone() { apply_brush_slider_value(user_id, value, dragging); }

void TBrushSlider2::BrushNotice(c_brush*, c_brush*) { refresh_brush_slider(this); }

void TBrushSlider2::ParamNotice(c_brush*, int id) {
  if (id == brush_code_all || id == user_id) refresh_brush_slider(this);
}

}  // namespace paint
