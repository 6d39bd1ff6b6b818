/*
 * Looks a parameter up by id in the registry and copies its present state into a control. The Tag
 * is set first, so it holds the id even when there is no registry or no such parameter. The values
 * are set through calls that fire no slider or menu list event.
 */
#include "sgui/widgets/param_binding.h"

#include "base/settings/param_registry.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/slider.h"

namespace paint {

void bind_slider_to_param(sgui::TKVSlider* slider, int id) {
  if (!slider) return;
  slider->Tag = id;
  c_param_registry* r = get_param_registry();
  if (!r) return;
  if (c_i_param* p = r->find_i_param(id)) {
    // Steps and range go in before the value, because SetValue clamps and truncates with whatever
    // is set at that moment.
    slider->steps = 1;
    slider->SetCaption(p->label);
    slider->SetRange(p->min, p->max);
    slider->display_max = p->disp_max;
    slider->SetValue(*p->target);
  } else if (c_d_param* p = r->find_d_param(id)) {
    slider->steps = 0;
    slider->SetCaption(p->label);
    slider->SetRange(p->min, p->max);
    slider->display_max = p->disp_max;
    slider->SetValue(*p->target);
  }
}

void bind_check_box_to_param(sgui::TKVCheckBox* check_box, int id) {
  if (!check_box) return;
  check_box->Tag = id;
  c_param_registry* r = get_param_registry();
  if (!r) return;
  if (c_b_param* p = r->find_b_param(id)) {
    check_box->SetCaption(p->label);
    check_box->SetChecked(*p->target);
  }
}

void bind_menu_list_to_param(sgui::TMenuList* list, int id) {
  if (!list) return;
  list->Tag = id;
  c_param_registry* r = get_param_registry();
  if (!r) return;
  c_s_param* p = r->find_s_param(id);
  if (!p) return;
  // SelectText would take over a caption that no entry has, so it is called only once a match is
  // found.
  for (TMenuItem* item : list->items)
    if (item->Caption() == *p->target) {
      list->SelectText(*p->target);
      return;
    }
}

}  // namespace paint
