// What a view tells the application shell. The shell sits above this library:
// it keeps the navigators, sub views and navigator listeners that follow a
// view, and knows which views are still open. It implements c_view_host and
// adds it to the services at start-up; without it (tests, start-up, shut-down)
// a view's transform changes reach nobody.
// Filled in the program by c_app_view_host (app/app_hosts.cpp), added by
// publish_app (app/paint_app.cpp).
#pragma once

namespace paint {

class PicView;

class c_view_host {
public:
  virtual ~c_view_host() = default;
  // The view's zoom, rotation, mirroring, centre or client size changed.
  virtual void view_transform_changed(PicView* /*view*/) {}
};

// The application's host among the services, or null.
c_view_host* get_view_host();

}  // namespace paint
