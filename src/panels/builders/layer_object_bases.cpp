/*
 * Builds the root panels of the layer, channel, navigator and ruler views, and supplies an idle
 * handler that keeps an object's state fresh. The layer and channel panels put their buttons on
 * strips aligned to an edge, so those buttons move with the strip when the panel is resized. The
 * ruler panel instead computes its layout in ArrangeControls, run once at the end of construction
 * and then from the panel's resize event. The other panels only receive their starting bounds
 * here.
 */
#include "panels/builders/layer_object_bases.h"

#include <algorithm>

#include "base/settings/ui_config.h"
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

using sgui::build_control;

// A sub-panel without bevels or caption, aligned to one edge of its parent.
TPanel* edge_panel(TWinControl* parent, const char* name, TAlign align, int left, int top, int width, int height) {
  // Alignment is set last; from then on the parent decides the strip's position and width, and of
  // the given bounds the height is what stays in effect for a top or bottom strip.
  TPanel* p = build_control<TPanel>(parent, name, "", left, top, width, height);
  p->SetBevelOuter(bvNone);
  p->SetBevelInner(bvNone);
  p->ShowCaption = false;
  p->SetAlign(align);
  return p;
}

}  // namespace

// Registers itself only after object_ is set, so an idle step cannot meet an unset pointer. The
// object is not owned and must outlive this handler.
c_update_state_on_idle::c_update_state_on_idle(sgui::TKVObject* object) : object_(object) { add_idle_handler(this); }

// Without this the idle list would keep a pointer to a destroyed handler and call it in the next
// idle step.
c_update_state_on_idle::~c_update_state_on_idle() { remove_idle_handler(this); }

// Leaves both reference arguments as they came, so this handler neither uses up the budget nor
// changes the done flag.
void c_update_state_on_idle::run(int&, bool&) { object_->UpdateState(); }

// Controls on a strip take coordinates relative to that strip, not to the root panel. The button
// lefts do not scale with the button_size setting: at 21, new_layer_button ends at 116 + 21 = 137,
// 3 pixels before delete_layer_button at 140, and a side above 24 would make them overlap.
TLayerCtrl1ObjectBase::TLayerCtrl1ObjectBase() : TPanelObjectBase(178, 457) {
  const int side = get_ui_config_int("button_size", 21);
  top_panel = edge_panel(panel, "top_panel", alTop, 0, 0, 178, 57);
  blend_list = build_control<sgui::TMenuList>(top_panel, "blend_list", "", 4, 12, 73, 17);
  opacity_slider = build_control<sgui::TKVSlider>(top_panel, "opacity_slider", "", 80, 8, 73, 21);
  menu_button = build_control<sgui::TPopupButton>(top_panel, "menu_button", "", 156, 8, 17, 17);
  lock_alpha_box = build_control<sgui::TKVCheckBox>(top_panel, "lock_alpha_box", "透明保護", 8, 36, 73, 17);
  group_box = build_control<sgui::TKVCheckBox>(top_panel, "group_box", "ｸﾞﾙｰﾌﾟ化", 80, 36, 69, 17);
  // The strip is as high as its buttons; with the default side it fills the panel exactly to its
  // end, 436 + 21 = 457.
  bottom_panel = edge_panel(panel, "bottom_panel", alBottom, 0, 436, 178, side);
  new_layer_button = build_control<TSpeedButton>(bottom_panel, "new_layer_button", "", 116, 0, side, side);
  delete_layer_button = build_control<TSpeedButton>(bottom_panel, "delete_layer_button", "", 140, 0, side, side);
  new_folder_button = build_control<TSpeedButton>(bottom_panel, "new_folder_button", "", 84, 0, side, side);
  move_up_button = build_control<TSpeedButton>(bottom_panel, "move_up_button", "", 40, 0, side, side);
  move_down_button = build_control<TSpeedButton>(bottom_panel, "move_down_button", "", 60, 0, side, side);
}

// The buttons form three pairs at 8, 64 and 124, each partner starting 24 pixels further on. As a
// button is 25 wide, partners share one pixel column: 8 + 25 = 33 against 32.
TChannelCtrl1ObjectBase::TChannelCtrl1ObjectBase() : TPanelObjectBase(183, 393) {
  button_bar = edge_panel(panel, "button_bar", alBottom, 0, 368, 183, 25);
  to_selection_button = build_control<TSpeedButton>(button_bar, "to_selection_button", "", 8, 0, 25, 25);
  to_channel_button = build_control<TSpeedButton>(button_bar, "to_channel_button", "", 64, 0, 25, 25);
  new_layer_button = build_control<TSpeedButton>(button_bar, "new_layer_button", "", 124, 0, 25, 25);
  delete_layer_button = build_control<TSpeedButton>(button_bar, "delete_layer_button", "", 148, 0, 25, 25);
  add_to_selection_button = build_control<TSpeedButton>(button_bar, "add_to_selection_button", "", 32, 0, 25, 25);
  add_to_channel_button = build_control<TSpeedButton>(button_bar, "add_to_channel_button", "", 88, 0, 25, 25);
}

TNaviPanelObjectBase::TNaviPanelObjectBase() : TPanelObjectBase(427, 60) {
  // Replaces the bevel-free look the base constructor gave the root panel.
  panel->SetBevelOuter(bvLowered);
  panel->SetBevelInner(bvRaised);
  rotation_slider = build_control<sgui::TKVSlider>(panel, "rotation_slider", "", 40, 4, 137, 21);
  rotate_ccw_button = build_control<TSpeedButton>(panel, "rotate_ccw_button", "", 184, 8, 19, 19);
  rotate_cw_button = build_control<TSpeedButton>(panel, "rotate_cw_button", "", 208, 8, 19, 19);
  zoom_out_button = build_control<TSpeedButton>(panel, "zoom_out_button", "", 184, 36, 19, 19);
  zoom_in_button = build_control<TSpeedButton>(panel, "zoom_in_button", "", 208, 36, 19, 19);
  zoom_slider = build_control<sgui::TKVSlider2>(panel, "zoom_slider", "", 40, 32, 137, 25);
  rotate_reset_button = build_control<TSpeedButton>(panel, "rotate_reset_button", "", 232, 8, 19, 19);
  scale1_button = build_control<TSpeedButton>(panel, "scale1_button", "", 232, 36, 19, 19);
}

TRulerCtrlObjectBase::TRulerCtrlObjectBase() : TPanelObjectBase(219, 422) {
  kind_list = build_control<sgui::TMenuList>(panel, "kind_list", "", 48, 32, 85, 21);
  kind_label = build_control<TLabel>(panel, "kind_label", "種類", 16, 36, 24, 12);
  spline = build_control<TSplineCtrl>(panel, "spline", "", 20, 164, 121, 77);
  // Its area, 164 to 241, covers the angle control at 190 to 215, and ArrangeControls does not
  // move it. Code that shows it has to deal with that overlap.
  spline->Hide();
  split1_slider = build_control<sgui::TKVSlider>(panel, "split1_slider", "", 20, 60, 127, 29);
  split2_slider = build_control<sgui::TKVSlider>(panel, "split2_slider", "", 20, 92, 127, 29);
  custom_grid_button = build_control<TSpeedButton>(panel, "custom_grid_button", "", 20, 128, 45, 25);
  ruler_box = build_control<sgui::TKVCheckBox>(panel, "ruler_box", "定規", 20, 8, 97, 17);
  angle_ctrl = build_control<RulerAngleCtrl>(panel, "angle_ctrl", "", 20, 190, 127, 25);
  // The list and the add button get no bounds here because ArrangeControls sets all four values
  // for both.
  ruler_list = build_control<TRulerList>(panel, "ruler_list", "");
  add_button = build_control<TRulerListAddButton>(panel, "add_button", "");
  add_button->list = ruler_list;
  // Hooked only once the controls exist, since ArrangeControls uses their pointers and the fields
  // have no initial values. The handler captures this, so the panel must not outlive the builder;
  // the base destructor sees to that by deleting a panel that is still alive.
  panel->OnResize = [this](TObject*) { ArrangeControls(); };
  // The panel got its size in the base constructor, before the handler was hooked, so the first
  // layout has to be asked for.
  ArrangeControls();
}

// Controls not mentioned here, such as kind_list and custom_grid_button, keep their bounds at any
// panel size.
void TRulerCtrlObjectBase::ArrangeControls() {
  const int w = panel->Width(), h = panel->Height();
  // The casts give the braced list a single element type. Only the width changes: on the initial
  // 219 pixels it becomes 189.
  for (TControl* c : {static_cast<TControl*>(split1_slider), static_cast<TControl*>(split2_slider),
                      static_cast<TControl*>(angle_ctrl)})
    set_control_bounds(c, c->Left(), c->Top(), w - 30, c->Height());
  set_control_bounds(add_button, 20, h - 25, 60, 20);
  // A panel too low for the list leaves it without height, not with a
  // negative one; the add button keeps its place at the bottom.
  const int b = angle_ctrl->Top() + angle_ctrl->Height();
  // The 35 is the 5-pixel gap above the list, the 5 below it and the 25 reserved for the add
  // button. At height 422 with b = 190 + 25 = 215, the list starts at 220 and is 172 high, ending
  // at 392, while the button starts at 397. At height 240 the result would be -10 and becomes 0.
  set_control_bounds(ruler_list, 20, b + 5, w - 30, std::max(0, h - b - 35));
}

}  // namespace paint
