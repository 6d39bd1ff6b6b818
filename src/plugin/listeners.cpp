/*
 * Carries program events to the controls that want them. Each listener is reached through a shared
 * proxy that holds a raw pointer back to it; the listener's destructor clears that pointer, so a
 * proxy still held by a list copy stays valid and merely does nothing. Some events are then
 * narrowed or widened on the listener's side, as when an image update is split by kind. Idle
 * handlers have no proxy: they are listed by address, together with a serial number.
 */
#include "plugin/listeners.h"

#include <algorithm>

#include "plugin/host_functions.h"
#include "plugin/plugin.h"

namespace kvplus {

// Opacity on layer 7, for instance, gives layer 7 with opacity 1 and the other flags 0. An unknown
// code still yields a record that names the layer, but change_has then answers false for it
// whatever the bit.
LayerChange LayerChange::from_code(int layer, int code) {
  LayerChange c;
  c.layer = layer;
  switch (code) {
    case kv_layer_change_name: c.name = 1; break;
    case kv_layer_change_visible: c.visible = 1; break;
    case kv_layer_change_clipping: c.group_prev = 1; break;
    case kv_layer_change_opacity: c.opacity = 1; break;
    case kv_layer_change_blend_mode: c.blend_mode = 1; break;
    case kv_layer_change_preserve_transparency: c.preserve_alpha = 1; break;
    case kv_layer_change_folder_state: c.folder_state = 1; break;
    default: break;
  }
  return c;
}

// Each forwards only while its listener lives.
#define KV_FORWARD(call) \
  if (listener) listener->call

void IKV1Listener::on_refresh() { KV_FORWARD(on_refresh()); }
void IKV1Listener::on_color_index_changed() { KV_FORWARD(on_color_index_changed()); }
void IKV1Listener::on_transparent_changed() { KV_FORWARD(on_transparent_changed()); }
void IKV1Listener::on_mask_color_changed() { KV_FORWARD(on_mask_color_changed()); }
void IKV1Listener::on_color_changed(int slot) { KV_FORWARD(on_color_changed(slot)); }
void IKV1Listener::on_brush_changed(int code) { KV_FORWARD(on_brush_changed(code)); }
void IKV1Listener::on_event(int number, int value) {
  // Tested once by hand, because the switch and not a single forwarded call picks the method.
  // Numbers outside 7 to 11 are dropped.
  if (!listener) return;
  switch (number) {
    case 7: listener->on_event7(value); break;
    case 8: listener->on_event8(value); break;
    case 9: listener->on_event9(value); break;
    case 10: listener->on_event10(value); break;
    case 11: listener->on_event11(value); break;
    default: break;
  }
}
void IKV1Listener::on_active_pic_changed(int pic) { KV_FORWARD(on_active_pic_changed(pic)); }
void IKV1Listener::on_layer_added(int pic) { KV_FORWARD(on_layer_added(pic)); }
void IKV1Listener::on_layer_removed(int pic) { KV_FORWARD(on_layer_removed(pic)); }
void IKV1Listener::on_layer_moved(int pic) { KV_FORWARD(on_layer_moved(pic)); }
void IKV1Listener::on_layer_image_updated(int layer, int kind) { KV_FORWARD(on_layer_image_updated(layer, kind)); }
void IKV1Listener::on_current_layer_changed(int now, int before) {
  KV_FORWARD(on_current_layer_changed(now, before));
}
void IKV1Listener::on_sub_current_layer_changed(int now, int before) {
  KV_FORWARD(on_sub_current_layer_changed(now, before));
}
void IKV1Listener::on_folder_state_changed(int layer) { KV_FORWARD(on_folder_state_changed(layer)); }
void IKV1Listener::on_layer_changed(const LayerChange* change) { KV_FORWARD(on_layer_changed(change)); }
void IKV1Listener::on_state_changed(int kind) { KV_FORWARD(on_state_changed(kind)); }

#undef KV_FORWARD

// The proxy is made even without a plug-in object, but then it is in no list and no event arrives
// through it.
KV1Listener::KV1Listener() : proxy(std::make_shared<IKV1Listener>(this)) {
  if (KVPlusPlugin* plugin = get_plugin()) plugin->listeners.push_back(proxy);
}

KV1Listener::~KV1Listener() {
  // Cleared before the erase: a fan-out walking its copy of the list keeps the proxy alive, and
  // must find the pointer null.
  proxy->listener = nullptr;
  if (KVPlusPlugin* plugin = get_plugin()) {
    auto& list = plugin->listeners;
    list.erase(std::remove(list.begin(), list.end(), proxy), list.end());
  }
}

void KV1Listener::on_layer_image_updated(int layer, int kind) {
  switch (kind) {
    case 0: on_layer_image_changed(layer); break;
    case 1: on_mask_image_changed(layer); break;
    case 2: on_layer_image_kind2_changed(layer); break;
    default: break;
  }
}

void KV1Listener::on_folder_state_changed(int layer) { on_layers_changed(host_get_layer_pic_id(layer)); }

IdleHandlerLow::IdleHandlerLow() {
  static uint64_t next_serial = 0;
  // The first handler gets serial 1. Serials are not reused, so a handler created at a freed
  // handler's address can still be told from the old one.
  if (KVPlusPlugin* plugin = get_plugin()) plugin->idle_handlers.push_back({this, ++next_serial});
}

IdleHandlerLow::~IdleHandlerLow() {
  if (KVPlusPlugin* plugin = get_plugin()) {
    auto& list = plugin->idle_handlers;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& e) { return e.handler == this; }),
               list.end());
  }
}

}  // namespace kvplus
