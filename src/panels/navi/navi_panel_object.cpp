/*
 * Ties the two sliders and six buttons of the navigation panel to the active picture view.
 * UpdateFromView copies the view's angle and scale into the sliders, while slider changes go to
 * the shared navi functions and button clicks run numbered commands. UpdateState decides which
 * controls are enabled.
 */
#include "panels/navi/navi_panel_object.h"

#include <algorithm>
#include <cmath>

#include "app/app_access.h"
#include "base/ids/cmd_ids.h"
#include "commands/execute_command.h"
#include "panels/navi/navi_rows.h"
#include "platform/core/paths.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "view/pic_view.h"

namespace paint {

TNaviPanelObject::TNaviPanelObject() {
  // The sliders are set up before their handlers are attached, so the setup cannot call back into
  // this object.
  set_up_navi_rotation_slider(rotation_slider);
  set_up_navi_zoom_slider(zoom_slider);
  rotation_slider->OnChange = [this](TObject*) { RotationChanged(); };
  zoom_slider->OnChange = [this](TObject*) { ZoomChanged(); };
  struct button {
    TSpeedButton* control;
    const char* icon;
    int command;
  };
  const button buttons[6] = {{zoom_in_button, "zoomin_s.bmp", cmd::view_zoom_in},
                             {zoom_out_button, "zoomout_s.bmp", cmd::view_zoom_out},
                             {rotate_ccw_button, "rotate_ccw.bmp", cmd::view_rotate_ccw},
                             {rotate_cw_button, "rotate_cw.bmp", cmd::view_rotate_cw},
                             {rotate_reset_button, "rotate_reset.bmp", cmd::view_reset_rotation},
                             {scale1_button, "scale1.bmp", cmd::view_actual_size}};
  for (const button& b : buttons) {
    load_button_glyph(b.control, get_kv_dir() + "/icon/" + b.icon);
    // The handler needs its own copy, because the button table ends with the constructor.
    const int command = b.command;
    b.control->OnClick = [command](TObject*) { execute_command(command); };
  }
  panel->OnResize = [this](TObject*) { ArrangeControls(); };
  ArrangeControls();
  UpdateFromView();
}

TNaviPanelObject::~TNaviPanelObject() {
  // The resize handler holds this object's pointer, so a panel that outlives the object must drop
  // it. A panel already gone must not be touched.
  if (panel_alive()) panel->OnResize = nullptr;
}

void TNaviPanelObject::UpdateState() {
  if (!panel_alive()) return;
  PicView* view = get_active_pic_view();
  for (TControl* c : {static_cast<TControl*>(rotation_slider), static_cast<TControl*>(zoom_slider),
                      static_cast<TControl*>(rotate_ccw_button), static_cast<TControl*>(rotate_cw_button)})
    set_control_enabled(c, view != nullptr);
  // Reset is offered just when there is a rotation to undo.
  set_control_enabled(rotate_reset_button, view && view->angle_tenths != 0);
  set_control_enabled(zoom_out_button, is_command_enabled(cmd::view_zoom_out));
  set_control_enabled(zoom_in_button, is_command_enabled(cmd::view_zoom_in));
  set_control_enabled(scale1_button, is_command_enabled(cmd::view_actual_size));
}

void TNaviPanelObject::UpdateFromView() {
  if (!panel_alive()) return;
  if (PicView* view = get_active_pic_view()) {
    // The slider runs opposite to the view's angle: an angle_tenths of 150 shows as −150. Without
    // a view both sliders keep their last values.
    rotation_slider->SetValue(-view->angle_tenths);
    zoom_slider->SetValue(view->scale);
  }
}

// Sets horizontal positions and widths only. With W 200 the sliders span 4 to 133, and the button
// columns start at 135, 154 and 177.
void TNaviPanelObject::ArrangeControls() {
  const int W = panel->Width();
  rotation_slider->SetLeft(4);
  rotation_slider->SetWidth(W - 71);
  zoom_slider->SetLeft(4);
  zoom_slider->SetWidth(W - 71);
  zoom_out_button->SetLeft(W - 65);
  rotate_ccw_button->SetLeft(W - 65);
  zoom_in_button->SetLeft(W - 46);
  rotate_cw_button->SetLeft(W - 46);
  scale1_button->SetLeft(W - 23);
  rotate_reset_button->SetLeft(W - 23);
}

SIZE TNaviPanelObject::NeededSize() {
  if (!panel_alive()) return SIZE{0, 0};
  // The sliders run from 4 to W − 67, where the buttons begin.
  const int sliders = std::max(rotation_slider->NeededWidth(), zoom_slider->NeededWidth());
  // Reverses the width rule of ArrangeControls: a slider that needs 100 gives a panel width of
  // 171, and 171 − 71 is 100 again. The more demanding slider decides.
  return SIZE{sliders + 71, panel->Height()};
}

void TNaviPanelObject::RotationChanged() { navi_rotate_to_slider(rotation_slider); }

void TNaviPanelObject::ZoomChanged() { navi_zoom_to_slider(zoom_slider); }

}  // namespace paint
