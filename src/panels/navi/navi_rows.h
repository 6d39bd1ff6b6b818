// The navigator panel's zoom row and rotation row: a slider that shows and
// sets the active canvas view's zoom (exponential, 0.0625 to 16, shown in
// percent) or its angle (minus the view's angle in tenths of a degree, shown
// in degrees, counter-clockwise positive), and three command buttons.
//
// The sliders hold no view state: a change by the user is written into the
// active view and the slider then takes back what the view uses; the view's
// transform notices move them (c_navi_ui2, registered while the slider
// lives). Each idle step enables them exactly while there is an active view.
#pragma once

#include "app/ports/navi_ui.h"
#include "panels/controls/command_button.h"
#include "sgui/widgets/slider.h"
#include "sgui/widgets/slider2.h"
#include "sgui/win_control2.h"

namespace paint {

// A navigator listener that is registered with the application for as long
// as it exists.
class c_navi_ui2 : public c_navi_ui {
public:
  c_navi_ui2() { add_navi_ui(this); }
  ~c_navi_ui2() override { remove_navi_ui(this); }
  c_navi_ui2(const c_navi_ui2&) = delete;
  c_navi_ui2& operator=(const c_navi_ui2&) = delete;
};

// Brings a slider to the active view whenever that view's transform changes
// or another view becomes active.
// The navigator's sliders: the zoom factor 0.0625 to 16 on a curve of base
// 1.06, shown in percent; the rotation -3600 to 3600 tenths of a degree (the
// negated view angle), shown in degrees.
void set_up_navi_zoom_slider(sgui::TKVSlider2* slider);
void set_up_navi_rotation_slider(sgui::TKVSlider* slider);
// The active view takes the slider's value, and the slider shows what the
// view took; nothing without an active view.
void navi_zoom_to_slider(sgui::TKVSlider* slider);
void navi_rotate_to_slider(sgui::TKVSlider* slider);

template <class Slider>
class c_follow_active_view : public c_navi_ui2 {
public:
  explicit c_follow_active_view(Slider* slider) : slider_(slider) {}
  void view_transform_changed() override { slider_->FollowView(); }
  void active_view_changed() override { slider_->FollowView(); }

private:
  Slider* slider_;
};

class TNaviScaleSlider : public sgui::TKVSlider2 {
public:
  explicit TNaviScaleSlider(TComponent* owner);
  ~TNaviScaleSlider() override;

  // The active view's zoom becomes the value; the slider takes the view's.
  void ValueChanged() override;
  void IdleUpdate() override;
  // The active view's zoom, when there is one.
  void FollowView();

private:
  c_follow_active_view<TNaviScaleSlider> navi_ui_{this};
};

class TNaviRotSlider : public sgui::TKVSlider {
public:
  explicit TNaviRotSlider(TComponent* owner);
  ~TNaviRotSlider() override;

  // The active view's angle becomes minus the value (whole tenths); the
  // slider takes minus the view's.
  void ValueChanged() override;
  void IdleUpdate() override;
  void FollowView();

private:
  c_follow_active_view<TNaviRotSlider> navi_ui_{this};
};

// Slider at (0, 0), W − 60 by 20; 16 × 16 buttons at y = H − 16 and x = W − 58,
// W − 42, W − 22: zoom out, zoom in, 100 %.
class TNaviScaleCtrl : public sgui::TWinControl2 {
public:
  explicit TNaviScaleCtrl(TComponent* owner);

  void SetLayoutWidth(int width) override;
  void Resized() override;

  TNaviScaleSlider* slider = nullptr;
  TCommandButton* zoom_out = nullptr;
  TCommandButton* zoom_in = nullptr;
  TCommandButton* zoom_100 = nullptr;
};

// The same layout: rotate left, rotate right, reset.
class TNaviRotCtrl : public sgui::TWinControl2 {
public:
  explicit TNaviRotCtrl(TComponent* owner);

  void SetLayoutWidth(int width) override;
  void Resized() override;

  TNaviRotSlider* slider = nullptr;
  TCommandButton* rotate_left = nullptr;
  TCommandButton* rotate_right = nullptr;
  TCommandButton* reset = nullptr;
};

}  // namespace paint
