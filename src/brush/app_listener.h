// Application listeners: objects told when the application's state changes (for
// now only the current tool). The application owns the list: it adds one
// c_app_listeners to the services at start-up and calls tool_changed on it
// whenever the current tool changes. Without it, registering does nothing.
#pragma once

#include <vector>

namespace paint {

class AppListener {
public:
  virtual ~AppListener() = default;
  virtual void tool_changed(int /*tool_id*/) {}
};

// The application's listener list, a service.
class c_app_listeners {
public:
  void add(AppListener* listener) { listeners_.push_back(listener); }
  void remove(AppListener* listener);
  // Tells every listener in registration order.
  void tool_changed(int tool_id);

private:
  std::vector<AppListener*> listeners_;  // not owned
};

// Register and unregister with the application's list; nothing without one.
void add_app_listener(AppListener* listener);
void remove_app_listener(AppListener* listener);

}  // namespace paint
