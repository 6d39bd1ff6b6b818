/*
 * Joins the ruler panel's inputs to the application's ruler state. The constructor fills and binds
 * the controls, RulerInput tells them apart by sender, and RulerChanged brings the box back in
 * line when the listener reports a change. The box and the picture's flag can each change first;
 * both methods act only when the two differ, which keeps them from setting each other off without
 * end.
 */
#include "panels/ruler/ruler_ctrl_object.h"

#include "app/app_access.h"
#include "app/paint_app.h"
#include "app/views/rulers.h"
#include "picture/pic.h"
#include "sgui/dialogs/custom_grid_form.h"
#include "sgui/modal_guard.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/param_binding.h"
#include "sgui/widgets/slider.h"
#include "sgui/widgets/spline_ctrl.h"
#include "tools/grid.h"

namespace paint {

void TRulerCtrlObject::Listener::ruler_changed() {
  if (owner) owner->RulerChanged();
}

TRulerCtrlObject::TRulerCtrlObject() {
  add_app_listener(&app_listener);
  // The number is the ruler kind, not the place in the list: 平行線 stands third but has tag 2.
  const std::pair<const char*, int> kinds[9] = {{"直線", 1},  {"集中線", 3}, {"平行線", 2},
                                                {"曲線", 5},  {"円", 4},     {"同心円", 9},
                                                {"楕円", 6},  {"パースグリッド1", 7}, {"パースグリッド2", 8}};
  for (const auto& [caption, tag] : kinds) kind_list->AddItem(caption, tag);
  // Selected before OnChange is set, so showing the current kind does not come back through
  // RulerInput.
  kind_list->SelectTag(current_ruler_kind());
  kind_list->OnChange = [this](TObject* s) { RulerInput(s); };
  ruler_box->OnChange = [this](TObject* s) { RulerInput(s); };
  spline->Hide();
  bind_slider_to_param(split1_slider, grid_division_1_param);
  bind_slider_to_param(split2_slider, grid_division_2_param);
  split1_slider->OnChange = [this](TObject* s) { RulerInput(s); };
  split2_slider->OnChange = [this](TObject* s) { RulerInput(s); };
  custom_grid_button->SetCaption("ｶｽﾀﾑ");
  custom_grid_button->OnClick = [this](TObject* s) { RulerInput(s); };
  RulerChanged();
}

TRulerCtrlObject::~TRulerCtrlObject() {
  remove_app_listener(&app_listener);
  // Listener::ruler_changed tests owner, so a late call does nothing.
  app_listener.owner = nullptr;
}

void TRulerCtrlObject::RulerInput(TObject* sender) {
  if (!panel_alive() || !sender) return;
  if (sender == kind_list) {
    set_ruler_enabled(kind_list->selected_tag);
  } else if (sender == ruler_box) {
    Pic* p = get_active_pic();
    // toggle_rulers flips the flag, so it may run only when box and flag differ; with both on it
    // would hide the rulers.
    if (p && (p->rulers_shown != 0) != ruler_box->GetChecked()) toggle_rulers(p);
  } else if (sender == split1_slider || sender == split2_slider) {
    use_division_patterns = false;
  } else if (sender == custom_grid_button) {
    // Declared before the dialog and therefore destroyed after it, so the guard covers the
    // dialog's whole life.
    c_modal_topmost modal;
    sgui::c_custom_grid_form dialog;
    if (dialog.run() == 1) use_division_patterns = true;
  }
}

void TRulerCtrlObject::RulerChanged() {
  if (!panel_alive()) return;
  Pic* p = get_active_pic();
  if (p && (p->rulers_shown != 0) != ruler_box->GetChecked()) ruler_box->SetChecked(p->rulers_shown != 0);
}

}  // namespace paint
