/*
 * Keeps a grey slider in step with the program's mask colour and lays out the command buttons for
 * masks and selections. The program holds the real value: a move of the slider is written to it
 * and read back, and its notifications lead to refresh, which reads without writing.
 */
#include "plugin/panels/layer_mask_panel.h"

#include "plugin/host_functions.h"
#include "plugin/panels/panel_factories.h"
#include "plugin/toolkit/l_layouts.h"
#include "plugin/toolkit/l_root_control.h"

namespace kvplus {

PaintLayerMaskCheck::PaintLayerMaskCheck() : CmdCheckBox(0x570, "編集 レイヤーマスク") {
  width = 100;
  height = 20;
}

LayerMaskColorSlider::LayerMaskColorSlider() {
  minimum = 0;
  maximum = 255;
  caption = "LM色";
  display_scale = 100;
  show_scaled = 1;
  // Read once here so that the slider is right before the first notification arrives.
  const double v = host_get_state(0, 0);
  if (v != value) {
    value = v;
    invalidate();
  }
}

void LayerMaskColorSlider::refresh() {
  const bool transparent = host_get_state(4, 0) != 0 && host_get_state(2, 0) != 0;
  // The 0 is for display and is not sent to the program, so the stored grey comes back once the
  // transparent colour or mask painting is switched off.
  const double v = transparent ? 0 : host_get_state(0, 0);
  if (v != value) value = v;
  invalidate();
}

void LayerMaskColorSlider::on_state_changed(int kind) {
  // State 4 is one of the two that decide whether 0 is shown, so a change of it calls for a new
  // reading.
  if (kind == 4) refresh();
}

void LayerMaskColorSlider::value_changed() {
  // The fraction is dropped before sending, so 127.6 goes out as 127; reading it back then puts
  // the slider on the value the program really holds.
  host_set_color_state(0, int(value) & 255);
  const double v = host_get_state(0, 0);
  if (v != value) {
    value = v;
    invalidate();
  }
}

LayerMaskButtons::LayerMaskButtons() {
  width = 100;
  height = 60;
  auto make = [this](int command, const char* caption) {
    auto b = make_control<CmdButton>(command);
    b->caption = caption;
    append_child(*this, b);
    return b.get();
  };
  mask_to_selection = make(0x571, "LM→S");
  mask_add_selection = make(0x573, "LM→S+");
  mask_sub_selection = make(0x574, "LM→S-");
  selection_to_mask = make(0x572, "S→LM");
  selection_add_mask = make(0x575, "S→LM+");
  selection_sub_mask = make(0x576, "S→LM-");
}

void LayerMaskButtons::layout(LLayoutContext*) {
  // Fixed places whatever the width: gaps of 4, then 6.
  auto row = [](float y, CmdButton* a, CmdButton* b, CmdButton* c) {
    // Sizes come first because the positions below are worked out from the widths: at 48 wide the
    // buttons start at 2, 54 and 108.
    for (CmdButton* button : {a, b, c}) button->set_bounds(button->x, button->y, 48, 18);
    a->set_position(2, y);
    const float second = a->width + 4 + 2;
    b->set_position(second, y);
    c->set_position(second + b->width + 6, y);
  };
  // The rows start 18 apart, the height of a button, so they touch without overlapping.
  row(2, mask_to_selection, mask_add_selection, mask_sub_selection);
  row(20, selection_to_mask, selection_add_mask, selection_sub_mask);
}

void make_layer_mask_panel(std::shared_ptr<LRootControl> root) {
  append_child(*root, make_control<PaintLayerMaskCheck>());
  append_child(*root, make_control<LayerMaskColorSlider>());
  append_child(*root, make_control<LayerMaskButtons>());
}

}  // namespace kvplus
