// The "layer_mask" panel: a check box for painting onto the current layer's
// mask, a slider for the grey that painting on a mask uses, and six buttons
// that copy, add or subtract between the layer mask and the selection. The
// check box and the buttons run program commands; the slider reads and writes
// the program's mask grey.
#pragma once

#include "plugin/listeners.h"
#include "plugin/panels/cmd_controls.h"
#include "plugin/toolkit/l_slider.h"

namespace kvplus {

// Command 0x570: painting goes to the layer mask.
class PaintLayerMaskCheck : public CmdCheckBox {
public:
  PaintLayerMaskCheck();
};

// "LM色": the mask grey 0-255, shown as 0-100. It shows 0 while painting on
// the mask with the transparent colour, which is what painting then uses.
class LayerMaskColorSlider : public LSlider, public ColorListener {
public:
  LayerMaskColorSlider();
  void value_changed() override;
  void on_transparent_changed() override { refresh(); }
  void on_mask_color_changed() override { refresh(); }
  void on_state_changed(int kind) override;
  void on_refresh() override {}
  void on_color_index_changed() override {}

private:
  void refresh();
};

// Two rows of three 48 × 18 buttons: mask to selection (replace, add,
// subtract) above, selection to mask below.
class LayerMaskButtons : public LControl {
public:
  LayerMaskButtons();
  void layout(LLayoutContext* c) override;

  CmdButton* mask_to_selection = nullptr;   // 0x571
  CmdButton* mask_add_selection = nullptr;  // 0x573
  CmdButton* mask_sub_selection = nullptr;  // 0x574
  CmdButton* selection_to_mask = nullptr;   // 0x572
  CmdButton* selection_add_mask = nullptr;  // 0x575
  CmdButton* selection_sub_mask = nullptr;  // 0x576
};

}  // namespace kvplus
