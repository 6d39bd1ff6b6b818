// How picture, layer, brush, colour, idle and application-state changes reach
// the loaded plug-ins. The plug-in host implements c_plugin_events and adds it
// to the services once its plug-in manager exists; until then every
// notification does nothing. The notices live here, below every sender (the
// picture, the brush and colour managers, the application's idle step and
// commands), so that none of them depends on the host.
// Filled in the program by c_plugin_events_link (plugin_host/plugin_manager.cpp),
// added when the plug-in manager starts.
#pragma once

#include <cstdint>

namespace paint {

class Layer;
class c_brush;

class c_plugin_events {
public:
  virtual ~c_plugin_events() = default;
  // code: one of the layer_change_ codes (picture/ports/pic_listener.h).
  virtual void layer_changed(int /*layer_id*/, int /*code*/) {}
  // Registry ids; -1 for none.
  virtual void current_layer_changed(int /*new_id*/, int /*previous_id*/) {}
  virtual void sub_current_layer_changed(int /*new_id*/, int /*previous_id*/) {}
  virtual void folder_state_changed(int /*layer_id*/) {}
  virtual void brush_changed(c_brush* /*brush*/, int16_t /*code*/) {}
  // A colour slot's colour changed (slot 0 or 1).
  virtual void color_changed(int /*slot*/) {}
  // kind: 1 the current slot, 2 the transparent-colour flag, 3 the layer-mask
  // grey.
  virtual void color_state_changed(int /*kind*/) {}
  // deadline: the idle step's start on the millisecond clock plus its budget.
  virtual void idle(int32_t /*deadline*/) {}
  // The active view's picture; -1 for none.
  virtual void active_pic_changed(int /*pic_id*/) {}
  // An application state changed; 4: painting goes to the layer mask or back.
  virtual void state_changed(int /*kind*/) {}
  // Another program window was activated: the plug-ins' popup windows close.
  virtual void hide_popups() {}
};

// The id the plug-ins are told for a layer: its registry id, -1 for none.
int plugin_layer_id(const Layer* layer);

void notify_plugins_layer_changed(int layer_id, int code);
void notify_plugins_current_layer_changed(int new_id, int previous_id);
void notify_plugins_sub_current_layer_changed(int new_id, int previous_id);
void notify_plugins_folder_state_changed(int layer_id);
void notify_plugins_brush_changed(c_brush* brush, int16_t code);
void notify_plugins_color_changed(int slot);
void notify_plugins_color_state_changed(int kind);
void notify_plugins_idle(int32_t deadline);
void notify_plugins_active_pic_changed(int pic_id);
void notify_plugins_state_changed(int kind);
void host_hide_popups();

}  // namespace paint
