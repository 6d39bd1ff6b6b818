// The make functions of the layer panel's controls. Each makes one control
// with its caption and first values; controls that listen to the program
// register as they are made. The panel itself (make_layer_panel) stacks the
// header row (panel menu and blend mode), the opacity slider, the two check
// boxes, the command row at the bottom and the layer tree in the rest.
#pragma once

#include <memory>

#include "plugin/panels/layer_breadcrumbs.h"

namespace kvplus {

class ActiveLayerBlendModeList;
class ActiveLayerOpacitySlider;
class ActiveLayerParamCheck;
class ActivePic_LayerTreeView;
class LContainer;
class LayerCmdCtrl;
class LayerPopupButton;
class LayerVisibleButton;

// 15 × 15.
std::shared_ptr<LayerVisibleButton> make_layer_visible_button(int layer);
// Spacing 3, docking its children.
std::shared_ptr<LContainer> make_container();
std::shared_ptr<LayerBreadcrumbs::PopupItem> make_popup_item(int layer, LayerBreadcrumbs* breadcrumbs);
std::shared_ptr<ActivePic_LayerTreeView> make_active_pic_tree_view();
std::shared_ptr<LayerPopupButton> make_layer_popup_button();
std::shared_ptr<ActiveLayerBlendModeList> make_active_blend_mode_list();
std::shared_ptr<ActiveLayerOpacitySlider> make_active_opacity_slider();
// Captioned by the bit: 32 "透明保護", 8 "ｸﾞﾙｰﾌﾟ化", others none.
std::shared_ptr<ActiveLayerParamCheck> make_active_param_check(int bit);
std::shared_ptr<LayerCmdCtrl> make_layer_cmd_ctrl();

}  // namespace kvplus
