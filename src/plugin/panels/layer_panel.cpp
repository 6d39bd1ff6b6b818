/*
 * Creates the layer panel's controls and stacks them into the root in docking order. Each factory
 * hides a concrete control type, so callers of the header can manage with forward declarations.
 * The order of the append calls in make_layer_panel decides the layout, since each docked child
 * takes its share of the space left by those before it.
 */
#include "plugin/panels/layer_panel.h"

#include "plugin/panels/active_layer_controls.h"
#include "plugin/panels/layer_cmd_controls.h"
#include "plugin/panels/layer_tree_view.h"
#include "plugin/panels/panel_factories.h"
#include "plugin/toolkit/l_layouts.h"
#include "plugin/toolkit/l_root_control.h"

namespace kvplus {

std::shared_ptr<LayerVisibleButton> make_layer_visible_button(int layer) {
  auto b = make_control<LayerVisibleButton>(layer);
  b->width = 15;
  b->height = 15;
  return b;
}

std::shared_ptr<LContainer> make_container() { return make_control<LContainer>(); }

std::shared_ptr<LayerBreadcrumbs::PopupItem> make_popup_item(int layer, LayerBreadcrumbs* breadcrumbs) {
  // The constructor takes its arguments in the opposite order to this function.
  return make_control<LayerBreadcrumbs::PopupItem>(breadcrumbs, layer);
}

std::shared_ptr<ActivePic_LayerTreeView> make_active_pic_tree_view() {
  return make_control<ActivePic_LayerTreeView>();
}

std::shared_ptr<LayerPopupButton> make_layer_popup_button() { return make_control<LayerPopupButton>(); }

std::shared_ptr<ActiveLayerBlendModeList> make_active_blend_mode_list() {
  return make_control<ActiveLayerBlendModeList>();
}

std::shared_ptr<ActiveLayerOpacitySlider> make_active_opacity_slider() {
  return make_control<ActiveLayerOpacitySlider>();
}

std::shared_ptr<ActiveLayerParamCheck> make_active_param_check(int bit) {
  return make_control<ActiveLayerParamCheck>(bit);
}

std::shared_ptr<LayerCmdCtrl> make_layer_cmd_ctrl() { return make_control<LayerCmdCtrl>(); }

void make_layer_panel(std::shared_ptr<LRootControl> root) {
  auto header = make_container();
  // The header's two controls sit edge to edge, in place of the container's usual spacing of 3.
  header->spacing_value = 0;
  header->update_layout();
  auto tree = make_active_pic_tree_view();
  auto menu = make_layer_popup_button();
  menu->dock = 3;
  append_child(*header, menu);
  auto blend = make_active_blend_mode_list();
  // Fills what the menu button leaves of the row, so it has to be appended after the button.
  blend->dock = 5;
  append_child(*header, blend);
  append_child(*root, header);

  auto opacity = make_active_opacity_slider();
  opacity->dock = 2;
  append_child(*root, opacity);
  // The bit picks both the parameter and the caption, so a further check box needs a bit that
  // make_active_param_check has a caption for.
  for (int bit : {kv_layer_change_preserve_transparency, kv_layer_change_clipping}) {
    auto check = make_active_param_check(bit);
    check->dock = 2;
    append_child(*root, check);
  }
  auto commands = make_layer_cmd_ctrl();
  // Docked before the tree, so that the command row keeps its place at the bottom however tall the
  // tree would like to be.
  commands->dock = 4;
  append_child(*root, commands);
  // Last: the dock layout places nothing after the fill child.
  tree->dock = 5;
  append_child(*root, tree);
  // Set before update_layout so that this pass already uses the new spacing.
  root->spacing_value = 2;
  root->update_layout();
}

}  // namespace kvplus
