// Application listeners: objects told when the application's state changes (the
// active picture, the current tool and its modes, the rulers). The application
// owns the list: it adds one c_app_listeners to the services at start-up and
// calls it whenever one of these changes. Without it, registering and telling
// do nothing.
// Filled in the program by the layer, channel and ruler panels' listeners
// (panels/layer/, panels/channel/, panels/ruler/), the layer rows
// (sgui/layers/layer_ctrls.h) and the brush manager (brush/record/brush_mgr.h);
// the list is added by publish_app (app/paint_app.cpp).
#pragma once

#include <cstddef>
#include <vector>

namespace paint {

class CPicture;

class AppListener {
public:
  virtual ~AppListener() = default;
  // The active view changed; the picture of the new active view, or null.
  virtual void current_picture_changed(CPicture* /*picture*/) {}
  virtual void tool_changed(int /*tool_id*/) {}
  // A tool's sub-mode changed; kind 0 brush shape, 1 lasso, 2 shape, 3 gradation.
  virtual void tool_mode_changed(int /*tool_id*/, int /*kind*/) {}
  virtual void ruler_enabled_changed(bool /*enabled*/) {}
  virtual void ruler_changed() {}
};

// The application's listener list, a service. A listener added twice is told
// twice; removing it removes every entry.
class c_app_listeners {
public:
  // A null listener is not added.
  void add(AppListener* listener);
  void remove(AppListener* listener);
  // The entries registered now.
  std::size_t size() const { return listeners_.size(); }
  // Each tells every listener in registration order; a listener may unregister
  // itself while it is told.
  void current_picture_changed(CPicture* picture);
  void tool_changed(int tool_id);
  void tool_mode_changed(int tool_id, int kind);
  void ruler_enabled_changed(bool enabled);
  void ruler_changed();

private:
  std::vector<AppListener*> listeners_;  // not owned
};

// The application's list among the services, or null.
c_app_listeners* get_app_listeners();
// Register and unregister with the application's list; nothing without one.
void add_app_listener(AppListener* listener);
void remove_app_listener(AppListener* listener);
// Tells the listeners that a tool's sub-mode changed (the tool state's mode
// setters call it); nothing without the list.
void notify_tool_mode_changed(int tool_id, int kind);

}  // namespace paint
