/*
 * Couples two sliders with the active view in both directions and sets each in a row beside three
 * command buttons. A change by the user runs ValueChanged, which writes the value into the view
 * and then sets the slider from what the view holds; a change in the view comes back through
 * FollowView. Nothing here keeps a view: each call asks for the active one and leaves the slider's
 * value alone when there is none.
 */
#include "panels/navi/navi_rows.h"

#include <cmath>

#include "app/app_access.h"
#include "base/ids/cmd_ids.h"
#include "panels/panel_terms.h"
#include "picture/ports/mode_flags.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "sgui/sgui_host.h"
#include "view/pic_view.h"

namespace paint {

using namespace panel_terms;

namespace {

TCommandButton* make_button(sgui::TWinControl2* row, int command, const char* icon) {
  auto* b = new TCommandButton(row);
  b->command = command;
  b->LoadIcon(icon);
  b->SetBounds(0, 0, 16, 16);
  b->SetParent(row);
  return b;
}

// The slider W − 60 wide, the buttons at W − 58, W − 42 and W − 22.
void lay_out_row(sgui::TWinControl2* row, TControl* slider, TControl* a, TControl* b, TControl* c) {
  // With w = 200 and h = 20 the slider is 140 wide and the buttons start at x = 142, 158 and 178,
  // y = 4. The first two touch, the third stands 4 pixels apart, and 6 pixels stay free at the
  // right.
  const int w = row->Width(), h = row->Height();
  slider->SetBounds(0, 0, w - 60, 20);
  a->SetBounds(w - 58, h - 16, 16, 16);
  b->SetBounds(w - 42, h - 16, 16, 16);
  c->SetBounds(w - 22, h - 16, 16, 16);
}

}  // namespace

// --- zoom -----------------------------------------------------------------------

void set_up_navi_zoom_slider(sgui::TKVSlider2* slider) {
  slider->curve_base = 1.06;
  slider->SetCaption(text("zoom", "ズーム"));
  slider->SetRange(0.0625, 16);
  slider->display_max = 1600;
  slider->display_factor = 10;
}

void set_up_navi_rotation_slider(sgui::TKVSlider* slider) {
  slider->SetCaption(text("rot", "回転"));
  slider->SetRange(-3600, 3600);
  slider->display_max = 360;
  slider->display_factor = 10;
}

void navi_zoom_to_slider(sgui::TKVSlider* slider) {
  PicView* view = get_active_pic_view();
  if (!view) return;
  view->set_scale(slider->value);
  // The value is read back instead of kept, so the slider agrees with the view even if set_scale
  // settles on another factor.
  slider->SetValue(view->scale);
  slider->Repaint();
}

void navi_rotate_to_slider(sgui::TKVSlider* slider) {
  PicView* view = get_active_pic_view();
  if (!view) return;
  // The fraction is dropped towards zero before the sign changes: 123.7 asks the view for -123,
  // and -123.7 for 123.
  view->set_angle_tenths(-int(std::trunc(slider->value)), true);
  slider->SetValue(-view->angle_tenths);
  slider->Repaint();
}

TNaviScaleSlider::TNaviScaleSlider(TComponent* owner) : TKVSlider2(owner) {
  set_up_navi_zoom_slider(this);
  // The listener reports only later changes, so the present scale is fetched here, once the range
  // is set.
  FollowView();
  add_idle_graphic_control(this);
}

TNaviScaleSlider::~TNaviScaleSlider() { remove_idle_graphic_control(this); }

void TNaviScaleSlider::ValueChanged() { navi_zoom_to_slider(this); }

void TNaviScaleSlider::IdleUpdate() { set_control_enabled(this, get_active_pic_view() != nullptr); }

void TNaviScaleSlider::FollowView() {
  if (PicView* view = get_active_pic_view()) SetValue(view->scale);
}

// --- rotation -------------------------------------------------------------------

TNaviRotSlider::TNaviRotSlider(TComponent* owner) : TKVSlider(owner) {
  set_up_navi_rotation_slider(this);
  FollowView();
  add_idle_graphic_control(this);
}

TNaviRotSlider::~TNaviRotSlider() { remove_idle_graphic_control(this); }

void TNaviRotSlider::ValueChanged() { navi_rotate_to_slider(this); }

void TNaviRotSlider::IdleUpdate() { set_control_enabled(this, get_active_pic_view() != nullptr); }

void TNaviRotSlider::FollowView() {
  // The same negation as in navi_rotate_to_slider: a view at 300 tenths shows as -300, which would
  // be written back as 300.
  if (PicView* view = get_active_pic_view()) SetValue(-view->angle_tenths);
}

// --- rows -----------------------------------------------------------------------

TNaviScaleCtrl::TNaviScaleCtrl(TComponent* owner) : TWinControl2(owner) {
  SetHeight(20);
  slider = new TNaviScaleSlider(this);
  slider->SetParent(this);
  zoom_in = make_button(this, cmd::view_zoom_in, "zoomin_s.bmp");
  zoom_out = make_button(this, cmd::view_zoom_out, "zoomout_s.bmp");
  zoom_100 = make_button(this, cmd::view_actual_size, "scale1.bmp");
}

void TNaviScaleCtrl::SetLayoutWidth(int width) {
  SetWidth(width);
  // Called directly, so the children are placed even when the width is the one already set.
  Resized();
}

void TNaviScaleCtrl::Resized() {
  // The constructor makes zoom_100 last, so once it is set the slider and the other two buttons
  // exist as well; a resize before that is skipped.
  if (zoom_100) lay_out_row(this, slider, zoom_out, zoom_in, zoom_100);
}

TNaviRotCtrl::TNaviRotCtrl(TComponent* owner) : TWinControl2(owner) {
  SetHeight(20);
  slider = new TNaviRotSlider(this);
  slider->SetParent(this);
  rotate_left = make_button(this, cmd::view_rotate_ccw, "rotate_ccw.bmp");
  rotate_right = make_button(this, cmd::view_rotate_cw, "rotate_cw.bmp");
  reset = make_button(this, cmd::view_reset_rotation, "rotate_reset.bmp");
}

void TNaviRotCtrl::SetLayoutWidth(int width) {
  SetWidth(width);
  Resized();
}

void TNaviRotCtrl::Resized() {
  // As with zoom_100, reset is the last child made and stands for all four.
  if (reset) lay_out_row(this, slider, rotate_left, rotate_right, reset);
}

}  // namespace paint
