/*
 * Keeps the listener list and routes the free functions to the instance found among the services.
 */
#include "brush/app_listener.h"

#include <algorithm>

#include "base/services.h"

namespace paint {

// Erases every entry equal to the pointer, so one call undoes repeated adds of the same listener.
void c_app_listeners::remove(AppListener* listener) { std::erase(listeners_, listener); }

void c_app_listeners::tool_changed(int tool_id) {
  // A listener may unregister itself while being told.
  for (AppListener* l : std::vector<AppListener*>(listeners_)) l->tool_changed(tool_id);
}

// Looked up anew on each call; null while there are no services.
static c_app_listeners* app_listeners() {
  c_services* s = get_services();
  return s ? s->find<c_app_listeners>() : nullptr;
}

void add_app_listener(AppListener* listener) {
  if (c_app_listeners* l = app_listeners()) l->add(listener);
}

void remove_app_listener(AppListener* listener) {
  if (c_app_listeners* l = app_listeners()) l->remove(listener);
}

}  // namespace paint
