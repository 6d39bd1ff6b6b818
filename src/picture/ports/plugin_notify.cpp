/*
 * Forwards change notices from the program to the c_plugin_events found among the services. Each
 * function repeats the lookup and keeps no pointer, so a notice sent while there is no registry or
 * no implementation is dropped, not queued for later. Calls run synchronously: the sender
 * continues only after the implementation returns, and ids and codes pass through unchecked.
 */
#include "picture/ports/plugin_notify.h"

#include "base/services.h"

namespace paint {

namespace {

// Null both without a service registry and without an implementation in it, so every caller tests
// the result before using it.
c_plugin_events* plugin_events() {
  c_services* services = get_services();
  return services ? services->find<c_plugin_events>() : nullptr;
}

}  // namespace

void notify_plugins_layer_changed(int layer_id, int code) {
  if (c_plugin_events* events = plugin_events()) events->layer_changed(layer_id, code);
}

void notify_plugins_current_layer_changed(int new_id, int previous_id) {
  if (c_plugin_events* events = plugin_events()) events->current_layer_changed(new_id, previous_id);
}

void notify_plugins_sub_current_layer_changed(int new_id, int previous_id) {
  if (c_plugin_events* events = plugin_events())
    events->sub_current_layer_changed(new_id, previous_id);
}

void notify_plugins_folder_state_changed(int layer_id) {
  if (c_plugin_events* events = plugin_events()) events->folder_state_changed(layer_id);
}

// The pointer is handed on as it came, null included, without taking ownership.
void notify_plugins_brush_changed(c_brush* brush, int16_t code) {
  if (c_plugin_events* events = plugin_events()) events->brush_changed(brush, code);
}

void notify_plugins_color_changed(int slot) {
  if (c_plugin_events* events = plugin_events()) events->color_changed(slot);
}

void notify_plugins_color_state_changed(int kind) {
  if (c_plugin_events* events = plugin_events()) events->color_state_changed(kind);
}

void notify_plugins_idle(int32_t deadline) {
  if (c_plugin_events* events = plugin_events()) events->idle(deadline);
}

void notify_plugins_active_pic_changed(int pic_id) {
  if (c_plugin_events* events = plugin_events()) events->active_pic_changed(pic_id);
}

void notify_plugins_state_changed(int kind) {
  if (c_plugin_events* events = plugin_events()) events->state_changed(kind);
}

void host_hide_popups() {
  if (c_plugin_events* events = plugin_events()) events->hide_popups();
}

}  // namespace paint
