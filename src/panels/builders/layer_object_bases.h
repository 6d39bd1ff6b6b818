// The builders of the layer family's panels (layer, channel, navigator strip,
// ruler): the root panel and every control on it, no event hooked (see
// panel_object_base.h).
#pragma once

#include "panels/builders/panel_object_base.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/ports/idle_handler.h"

namespace sgui {
class TKVCheckBox;
class TKVSlider;
class TKVSlider2;
class TMenuList;
class TPopupButton;
}  // namespace sgui

namespace paint {

class RulerAngleCtrl;
class TRulerList;
class TRulerListAddButton;
class TSplineCtrl;

// Runs an object's UpdateState in every idle step while it lives (the panels
// whose buttons follow the commands' enabled states).
class c_update_state_on_idle : public c_idle_handler {
public:
  explicit c_update_state_on_idle(sgui::TKVObject* object);
  ~c_update_state_on_idle() override;
  c_update_state_on_idle(const c_update_state_on_idle&) = delete;
  c_update_state_on_idle& operator=(const c_update_state_on_idle&) = delete;
  void run(int& budget, bool& done) override;

private:
  sgui::TKVObject* object_;
};

// The layer panel: 178 x 457; a top strip with the blend list, the opacity
// slider, the menu button and two check boxes; a bottom strip as high as the
// look setting "button_size" (21) with five square buttons of that side.
class TLayerCtrl1ObjectBase : public TPanelObjectBase {
public:
  TLayerCtrl1ObjectBase();
  TPanel* top_panel;
  sgui::TMenuList* blend_list;
  sgui::TKVSlider* opacity_slider;
  sgui::TPopupButton* menu_button;
  sgui::TKVCheckBox* lock_alpha_box;
  sgui::TKVCheckBox* group_box;
  TPanel* bottom_panel;
  TSpeedButton* new_layer_button;
  TSpeedButton* delete_layer_button;
  TSpeedButton* new_folder_button;
  TSpeedButton* move_up_button;
  TSpeedButton* move_down_button;
};

// The channel panel: 183 x 393 with a 25-pixel button bar at the bottom.
class TChannelCtrl1ObjectBase : public TPanelObjectBase {
public:
  TChannelCtrl1ObjectBase();
  TPanel* button_bar;
  TSpeedButton* to_selection_button;
  TSpeedButton* to_channel_button;
  TSpeedButton* new_layer_button;
  TSpeedButton* delete_layer_button;
  TSpeedButton* add_to_selection_button;
  TSpeedButton* add_to_channel_button;
};

// The navigator's strip: 427 x 60, a rotation row above a zoom row.
class TNaviPanelObjectBase : public TPanelObjectBase {
public:
  TNaviPanelObjectBase();
  sgui::TKVSlider* rotation_slider;
  TSpeedButton* rotate_ccw_button;
  TSpeedButton* rotate_cw_button;
  TSpeedButton* zoom_out_button;
  TSpeedButton* zoom_in_button;
  sgui::TKVSlider2* zoom_slider;
  TSpeedButton* rotate_reset_button;
  TSpeedButton* scale1_button;
};

// The ruler panel: 219 x 422; lays its controls out again on every resize.
// The add button adds its rulers to the ruler list.
class TRulerCtrlObjectBase : public TPanelObjectBase {
public:
  TRulerCtrlObjectBase();
  sgui::TMenuList* kind_list;
  TLabel* kind_label;
  TSplineCtrl* spline;
  sgui::TKVSlider* split1_slider;
  sgui::TKVSlider* split2_slider;
  TSpeedButton* custom_grid_button;
  sgui::TKVCheckBox* ruler_box;
  RulerAngleCtrl* angle_ctrl;
  TRulerList* ruler_list;
  TRulerListAddButton* add_button;

  // With W × H the panel's size and B the angle control's bottom edge: the
  // sliders and the angle control W − 30 wide, the add button 60 × 20 at
  // (20, H − 25), the ruler list at (20, B + 5), W − 30 wide, ending 5 pixels
  // above the add button.
  void ArrangeControls();
};

}  // namespace paint
