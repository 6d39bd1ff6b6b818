/*
 * Passes each application change on to the registered listeners. The telling methods share
 * tell_all, which calls the listeners in the order they were added. The free functions look the
 * list up among the services on every call, so a listener registered before the list exists is
 * dropped, not queued.
 */
#include "brush/ports/app_listener.h"

#include <algorithm>

#include "base/services.h"

namespace paint {

namespace {

// A listener may unregister itself while being told: walk a copy.
template <class F>
void tell_all(const std::vector<AppListener*>& listeners, F tell) {
  // The copy keeps the loop valid when remove shrinks the list during a call. It holds bare
  // pointers: a listener unregistered by an earlier one in the same round is still told, so it
  // must live until the round ends.
  for (AppListener* l : std::vector<AppListener*>(listeners)) tell(l);
}

}  // namespace

void c_app_listeners::add(AppListener* listener) {
  if (listener) listeners_.push_back(listener);
}

void c_app_listeners::remove(AppListener* listener) { std::erase(listeners_, listener); }

void c_app_listeners::current_picture_changed(CPicture* picture) {
  tell_all(listeners_, [&](AppListener* l) { l->current_picture_changed(picture); });
}

void c_app_listeners::tool_changed(int tool_id) {
  tell_all(listeners_, [&](AppListener* l) { l->tool_changed(tool_id); });
}

void c_app_listeners::tool_mode_changed(int tool_id, int kind) {
  tell_all(listeners_, [&](AppListener* l) { l->tool_mode_changed(tool_id, kind); });
}

void c_app_listeners::ruler_enabled_changed(bool enabled) {
  tell_all(listeners_, [&](AppListener* l) { l->ruler_enabled_changed(enabled); });
}

void c_app_listeners::ruler_changed() {
  tell_all(listeners_, [](AppListener* l) { l->ruler_changed(); });
}

c_app_listeners* get_app_listeners() {
  c_services* s = get_services();
  return s ? s->find<c_app_listeners>() : nullptr;
}

void add_app_listener(AppListener* listener) {
  if (c_app_listeners* l = get_app_listeners()) l->add(listener);
}

void remove_app_listener(AppListener* listener) {
  if (c_app_listeners* l = get_app_listeners()) l->remove(listener);
}

void notify_tool_mode_changed(int tool_id, int kind) {
  if (c_app_listeners* l = get_app_listeners()) l->tool_mode_changed(tool_id, kind);
}

}  // namespace paint
