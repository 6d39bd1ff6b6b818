// Binding a slider, a check box or a menu list to a tool parameter.
//
// The control's Tag takes the parameter id, so the control writes each change
// by the user to that parameter; caption, range, display maximum and current
// value come from the registry. An id the registry does not hold changes only
// the Tag. A null control is ignored.
#pragma once

namespace sgui {
class TKVSlider;
class TKVCheckBox;
class TMenuList;
}  // namespace sgui

namespace paint {

// Integer parameters give whole steps; real ones a continuous slider.
void bind_slider_to_param(sgui::TKVSlider* slider, int id);
void bind_check_box_to_param(sgui::TKVCheckBox* check_box, int id);
// Selects the entry whose caption is the text parameter's value; a value no
// entry has leaves the selection as it is.
void bind_menu_list_to_param(sgui::TMenuList* list, int id);

}  // namespace paint
