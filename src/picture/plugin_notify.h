// How picture, layer and brush changes reach the loaded plug-ins. The plug-in
// host implements c_plugin_events and adds it to the services once its
// plug-in manager exists; until then every notification does nothing.
#pragma once

#include <cstdint>

namespace paint {

class c_brush;

class c_plugin_events {
public:
  virtual ~c_plugin_events() = default;
  // code: 1 visibility, 2 opacity, 4 blend mode, 8 clipping, 16 name,
  // 32 preserve transparency.
  virtual void layer_changed(int /*layer_id*/, int /*code*/) {}
  // Registry ids; -1 for none.
  virtual void current_layer_changed(int /*new_id*/, int /*previous_id*/) {}
  virtual void sub_current_layer_changed(int /*new_id*/, int /*previous_id*/) {}
  virtual void folder_state_changed(int /*layer_id*/) {}
  virtual void brush_changed(c_brush* /*brush*/, int16_t /*code*/) {}
};

void notify_plugins_layer_changed(int layer_id, int code);
void notify_plugins_current_layer_changed(int new_id, int previous_id);
void notify_plugins_sub_current_layer_changed(int new_id, int previous_id);
void notify_plugins_folder_state_changed(int layer_id);
void notify_plugins_brush_changed(c_brush* brush, int16_t code);

}  // namespace paint
