// How program events reach the plug-in's controls. A control that listens
// mixes in KV1Listener, which puts a small proxy into the plug-in object's
// listener list; every fan-out walks a copy of that list and calls each proxy
// that still has its listener. A control that wants idle time mixes in
// IdleHandlerLow.
#pragma once

#include <cstdint>
#include <memory>

namespace kvplus {

class KV1Listener;

// The attribute of a layer that changed: one byte set, the others 0 (all 0
// for a code the plug-in does not know). The codes are the interface's
// kv_layer_change_ codes.
struct LayerChange {
  int layer = -1;
  uint8_t name = 0;            // kv_layer_change_name
  uint8_t visible = 0;         // kv_layer_change_visible
  uint8_t group_prev = 0;      // kv_layer_change_clipping: clipped to the layer below
  uint8_t opacity = 0;         // kv_layer_change_opacity
  uint8_t blend_mode = 0;      // kv_layer_change_blend_mode
  uint8_t preserve_alpha = 0;  // kv_layer_change_preserve_transparency
  uint8_t folder_state = 0;    // kv_layer_change_folder_state

  static LayerChange from_code(int layer, int code);
};

// The list entry of one listener; forwards each event while its listener
// lives (the listener's destructor clears the pointer).
class IKV1Listener {
public:
  explicit IKV1Listener(KV1Listener* listener) : listener(listener) {}
  virtual ~IKV1Listener() = default;
  virtual void on_refresh();
  virtual void on_color_index_changed();
  virtual void on_transparent_changed();
  virtual void on_mask_color_changed();
  virtual void on_color_changed(int slot);
  virtual void on_brush_changed(int code);
  virtual void on_event(int number, int value);  // reserved entries 7-11
  virtual void on_active_pic_changed(int pic);
  virtual void on_layer_added(int pic);
  virtual void on_layer_removed(int pic);
  virtual void on_layer_moved(int pic);
  virtual void on_layer_image_updated(int layer, int kind);
  virtual void on_current_layer_changed(int now, int before);
  virtual void on_sub_current_layer_changed(int now, int before);
  virtual void on_folder_state_changed(int layer);
  virtual void on_layer_changed(const LayerChange* change);
  virtual void on_state_changed(int kind);

  KV1Listener* listener;
};

class KV1Listener {
public:
  // Registers with the plug-in object, when one exists.
  KV1Listener();
  // Unregisters; a fan-out under way skips this listener from now on.
  virtual ~KV1Listener();
  KV1Listener(const KV1Listener&) = delete;
  KV1Listener& operator=(const KV1Listener&) = delete;

  virtual void on_refresh() {}
  virtual void on_color_index_changed() { on_refresh(); }
  virtual void on_transparent_changed() {}
  virtual void on_mask_color_changed() {}
  virtual void on_color_changed(int /*slot*/) {}
  virtual void on_brush_changed(int /*code*/) {}
  virtual void on_event7(int) {}
  virtual void on_event8(int) {}
  virtual void on_event9(int) {}
  virtual void on_event10(int) {}
  virtual void on_event11(int) {}
  virtual void on_active_pic_changed(int /*pic*/) {}
  virtual void on_layers_changed(int /*pic*/) {}
  virtual void on_layer_added(int pic) { on_layers_changed(pic); }
  virtual void on_layer_removed(int pic) { on_layers_changed(pic); }
  virtual void on_layer_moved(int pic) { on_layers_changed(pic); }
  virtual void on_layer_image_changed(int /*layer*/) {}
  virtual void on_mask_image_changed(int /*layer*/) {}
  virtual void on_layer_image_kind2_changed(int /*layer*/) {}
  // kind 0 the layer's image, 1 its mask's, 2 the third kind; others nothing.
  virtual void on_layer_image_updated(int layer, int kind);
  virtual void on_current_layer_changed(int /*now*/, int /*before*/) {}
  virtual void on_sub_current_layer_changed(int /*now*/, int /*before*/) {}
  // on_layers_changed with the layer's picture.
  virtual void on_folder_state_changed(int layer);
  virtual void on_layer_changed(const LayerChange* /*change*/) {}
  virtual void on_state_changed(int /*kind*/) {}

  std::shared_ptr<IKV1Listener> proxy;
};

// The colour controls' listener: the same interface.
class ColorListener : public KV1Listener {};

class IIdleHandler {
public:
  virtual ~IIdleHandler() = default;
  // deadline: the program's idle deadline on the millisecond clock.
  virtual void on_idle(int64_t /*deadline*/) {}
};

// Registers with the plug-in object's idle list while it lives.
class IdleHandlerLow : public IIdleHandler {
public:
  IdleHandlerLow();
  ~IdleHandlerLow() override;
  IdleHandlerLow(const IdleHandlerLow&) = delete;
  IdleHandlerLow& operator=(const IdleHandlerLow&) = delete;
};

}  // namespace kvplus
