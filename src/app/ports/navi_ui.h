// Listeners of the navigator controls (the navigator's scale and rotation
// rows): told when a view's transform changes and when another view becomes
// active. They register with the application.
#pragma once

namespace paint {

// Filled in the program by c_navi_ui2 (panels/navi/navi_rows.h).
class c_navi_ui {
public:
  virtual ~c_navi_ui() = default;
  virtual void view_transform_changed() {}
  virtual void active_view_changed() {}
};

// Register and unregister with the application; nothing without one. Removal
// takes every equal entry.
void add_navi_ui(c_navi_ui* listener);
void remove_navi_ui(c_navi_ui* listener);

class NaviView;
class PicView;
class c_view;

// A navigator control or a sub-view control (the current-layer view), as the
// application drives it: each shows the active picture a second time through
// a view of its own. The controls register while they exist.
// Filled in the program by TSubViewCtrl and TNaviCtrl (panels/navi/view_ctrls.h).
class c_view_ctrl {
public:
  virtual ~c_view_ctrl() = default;
  // The active view changed (null for none): the control shows its picture.
  virtual void SetView(c_view* view) = 0;
  // The control's share of the idle step.
  virtual void Idle(int& budget, bool& done) = 0;
  // The control's window exists; until it does, the idle step passes it by.
  virtual bool has_window() = 0;
  // The view's transform changed: a navigator that tracks it redraws its
  // frame, a sub view that follows it takes its new source.
  virtual void view_transform_changed(PicView* view) = 0;
};

// Register and unregister with the application; nothing without one.
// Removal takes every equal entry.
void add_navi_ctrl(c_view_ctrl* control);
void remove_navi_ctrl(c_view_ctrl* control);
void add_sub_view_ctrl(c_view_ctrl* control);
void remove_sub_view_ctrl(c_view_ctrl* control);

// The navigator panel registers its view while it exists, so that transform
// changes of the view it tracks redraw its frame.
void add_navi_view(NaviView* view);
void remove_navi_view(NaviView* view);

}  // namespace paint
