// Controls for one attribute of one layer: visibility (an eye icon),
// opacity (a slider), a yes/no layer parameter (a check box) and the blend
// mode (a field that opens the blend-mode list). The plain forms are bound to
// a fixed layer; the "active" forms follow the current layer of whichever
// picture last changed it. Each reads the layer from the program when it
// draws or when an event names its layer, and writes every change at once.
#pragma once

#include <memory>
#include <utility>

#include "plugin/host_functions.h"
#include "plugin/listeners.h"
#include "plugin/panels/layer_cmd_controls.h"
#include "plugin/toolkit/l_button.h"
#include "plugin/toolkit/l_slider.h"

namespace kvplus {

class LBitmap;

// Whether a change record carries the flag of a layer parameter (a
// kv_layer_change_ code; never for a code the program does not have).
bool change_has(const LayerChange& change, int bit);

class LayerVisibleButton : public LControl, public KV1Listener {
public:
  explicit LayerVisibleButton(int layer) : layer(layer) {}
  // Shows the other state through the program; the program's layer event
  // redraws the button.
  void left_button_down(LMouseEvent* e) override;
  void draw(LGraphics* g) override;
  void create_device_resources(LGraphics* g) override;
  void release_device_resources() override;
  void on_layer_changed(const LayerChange* change) override;

  std::shared_ptr<LBitmap> hidden_icon, visible_icon;
  int layer;
};

class LayerOpacitySlider : public LSlider, public KV1Listener {
public:
  explicit LayerOpacitySlider(int layer = -1);
  // Every value the user sets goes to the program, drag steps included.
  void value_changed() override;
  void on_layer_changed(const LayerChange* change) override;

  int layer;

protected:
  // The program's opacity, stored without writing back; redrawn only when it
  // differs from the value shown.
  void reload();
};

// The active form of a control bound to one layer: it takes the current layer
// of whichever picture reports one, and reloads from it.
template <class Bound>
class FollowsCurrentLayer : public Bound {
public:
  // Made while a picture is active (a panel opened after the picture), it
  // shows that picture's current layer at once, not at the next event.
  template <class... Args>
  explicit FollowsCurrentLayer(Args&&... args) : Bound(std::forward<Args>(args)...) {
    const int active = host_get_state(5, 0);
    if (host_is_pic_id_valid(active)) FollowsCurrentLayer::on_active_pic_changed(active);
  }
  void on_active_pic_changed(int pic) override {
    this->layer = host_get_current_layer_id(pic);
    this->reload();
  }
  void on_current_layer_changed(int now, int) override {
    this->layer = now;
    this->reload();
  }
};

class ActiveLayerOpacitySlider : public FollowsCurrentLayer<LayerOpacitySlider> {
public:
  ActiveLayerOpacitySlider();
};

class LayerParamCheck : public LCheckBox, public KV1Listener {
public:
  LayerParamCheck(int bit, int layer = -1) : bit(bit), layer(layer) {}
  void toggled() override;
  void on_layer_changed(const LayerChange* change) override;

  int bit;
  int layer;

protected:
  void reload();
};

class ActiveLayerParamCheck : public FollowsCurrentLayer<LayerParamCheck> {
public:
  explicit ActiveLayerParamCheck(int bit);
};

// The blend-mode name of the current layer; a click opens the list.
class ActiveLayerBlendModeList : public LayerBlendModeList {
public:
  // Follows the active picture's current layer from the start, as above.
  ActiveLayerBlendModeList();
  void draw(LGraphics* g) override;
  void on_active_pic_changed(int pic) override;
  void on_current_layer_changed(int now, int before) override;
  void on_layer_changed(const LayerChange* change) override;
};

}  // namespace kvplus
