// What the tool state asks of the application, which sits above the tools:
// the active picture (a binding may need its pending command or its current
// layer) and the cursor of every view. The application adds one c_tool_host
// to the services; without it there is no active picture and no view.
// Filled in the program by c_app_tool_host (app/app_hosts.cpp), added by
// publish_app (app/paint_app.cpp).
#pragma once

namespace paint {

class Pic;

class c_tool_host {
public:
  virtual ~c_tool_host() = default;
  // The active view's picture, or null.
  virtual Pic* active_pic() { return nullptr; }
  // Every view shows the cursor of the effective tool (tool_cursor_id).
  virtual void update_tool_cursor() {}
};

// The application's host among the services, or null.
c_tool_host* get_tool_host();

}  // namespace paint
