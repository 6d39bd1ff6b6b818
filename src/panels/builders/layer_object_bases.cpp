#include "panels/builders/layer_object_bases.h"

#include <algorithm>

#include "base/ui_config.h"
#include "panels/ruler/ruler_list.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "sgui/sgui_host.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/popup_button.h"
#include "sgui/widgets/slider.h"
#include "sgui/widgets/slider2.h"
#include "sgui/widgets/spline_ctrl.h"

namespace paint {

namespace {

template <class T>
T* child(TWinControl* parent, int left, int top, int width, int height) {
  T* c = new T(nullptr);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

TPanel* bare_panel(TWinControl* parent, TAlign align, int height) {
  TPanel* p = child<TPanel>(parent, 0, 0, parent ? parent->ClientWidth() : 0, height);
  p->SetBevelOuter(bvNone);
  p->SetBevelInner(bvNone);
  p->ShowCaption = false;
  p->SetAlign(align);
  return p;
}

}  // namespace

c_update_state_on_idle::c_update_state_on_idle(sgui::TKVObject* object) : object_(object) { add_idle_handler(this); }

c_update_state_on_idle::~c_update_state_on_idle() { remove_idle_handler(this); }

void c_update_state_on_idle::run(int&, bool&) { object_->UpdateState(); }

TLayerCtrl1ObjectBase::TLayerCtrl1ObjectBase() : TPanelObjectBase(178, 457) {
  top_panel = bare_panel(panel, alTop, 56);
  blend_list = child<sgui::TMenuList>(top_panel, 4, 2, 76, 17);
  opacity_slider = child<sgui::TKVSlider>(top_panel, 82, 2, 76, 17);
  menu_button = child<sgui::TPopupButton>(top_panel, 161, 0, 17, 17);
  lock_alpha_box = child<sgui::TKVCheckBox>(top_panel, 6, 19, 83, 17);
  lock_alpha_box->SetCaption("透明保護");
  group_box = child<sgui::TKVCheckBox>(top_panel, 89, 19, 89, 17);
  group_box->SetCaption("ｸﾞﾙｰﾌﾟ化");
  const int side = get_ui_config_int("button_size", 21);
  bottom_panel = bare_panel(panel, alBottom, side);
  TSpeedButton** buttons[5] = {&new_layer_button, &delete_layer_button, &new_folder_button, &move_up_button,
                               &move_down_button};
  for (int i = 0; i < 5; ++i) *buttons[i] = child<TSpeedButton>(bottom_panel, i * (side + 5), 0, side, side);
}

TChannelCtrl1ObjectBase::TChannelCtrl1ObjectBase() : TPanelObjectBase(183, 393) {
  button_bar = bare_panel(panel, alBottom, 25);
  TSpeedButton** buttons[6] = {&to_selection_button,  &to_channel_button,       &new_layer_button,
                               &delete_layer_button, &add_to_selection_button, &add_to_channel_button};
  for (int i = 0; i < 6; ++i) *buttons[i] = child<TSpeedButton>(button_bar, 2 + i * 24, 2, 22, 22);
}

TNaviPanelObjectBase::TNaviPanelObjectBase() : TPanelObjectBase(427, 60) {
  panel->SetBevelOuter(bvLowered);
  panel->SetBevelInner(bvRaised);
  rotation_slider = child<sgui::TKVSlider>(panel, 4, 6, 356, 20);
  rotate_ccw_button = child<TSpeedButton>(panel, 362, 6, 18, 18);
  rotate_cw_button = child<TSpeedButton>(panel, 381, 6, 18, 18);
  zoom_out_button = child<TSpeedButton>(panel, 362, 32, 18, 18);
  zoom_in_button = child<TSpeedButton>(panel, 381, 32, 18, 18);
  zoom_slider = child<sgui::TKVSlider2>(panel, 4, 32, 356, 20);
  rotate_reset_button = child<TSpeedButton>(panel, 404, 6, 18, 18);
  scale1_button = child<TSpeedButton>(panel, 404, 32, 18, 18);
}

TRulerCtrlObjectBase::TRulerCtrlObjectBase() : TPanelObjectBase(219, 422) {
  kind_list = child<sgui::TMenuList>(panel, 40, 4, 175, 20);
  kind_label = child<TLabel>(panel, 6, 7, 30, 14);
  kind_label->SetCaption("種類");
  spline = child<TSplineCtrl>(panel, 4, 28, 120, 120);
  spline->Hide();
  split1_slider = child<sgui::TKVSlider>(panel, 4, 50, 211, 20);
  split2_slider = child<sgui::TKVSlider>(panel, 4, 72, 211, 20);
  custom_grid_button = child<TSpeedButton>(panel, 4, 94, 50, 20);
  ruler_box = child<sgui::TKVCheckBox>(panel, 6, 28, 120, 17);
  ruler_box->SetCaption("定規");
  angle_ctrl = child<RulerAngleCtrl>(panel, 4, 118, 211, 24);
  ruler_list = child<TRulerList>(panel, 0, 170, 219, 252);
  add_button = child<TRulerListAddButton>(panel, 4, 146, 50, 20);
  add_button->list = ruler_list;
  panel->OnResize = [this](TObject*) { ArrangeControls(); };
  ArrangeControls();
}

void TRulerCtrlObjectBase::ArrangeControls() {
  const int w = std::max(0, panel->ClientWidth() - 8), h = panel->ClientHeight();
  set_control_bounds(kind_list, 40, 4, std::max(0, w - 36), kind_list->Height());
  set_control_bounds(ruler_box, 6, 28, w, ruler_box->Height());
  set_control_bounds(split1_slider, 4, 50, w, split1_slider->Height());
  set_control_bounds(split2_slider, 4, 72, w, split2_slider->Height());
  set_control_bounds(angle_ctrl, 4, 118, w, angle_ctrl->Height());
  set_control_bounds(ruler_list, 0, 170, w + 8, std::max(0, h - 170));
}

}  // namespace paint
