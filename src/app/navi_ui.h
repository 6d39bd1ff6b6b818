// Listeners of the navigator controls (the navigator's scale and rotation
// rows): told when a view's transform changes and when another view becomes
// active. They register with the application.
#pragma once

namespace paint {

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
// The navigator panel registers its view while it exists, so that transform
// changes of the view it tracks redraw its frame.
void add_navi_view(NaviView* view);
void remove_navi_view(NaviView* view);

}  // namespace paint
