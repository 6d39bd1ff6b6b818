#include "plugin/panels/panel_factories.h"

#include "plugin/toolkit/l_root_control.h"

namespace kvplus {

// The panels' controls are not assembled yet: each root shows its empty
// background.
void make_layer_mask_panel(std::shared_ptr<LRootControl>) {}
void make_layer_panel(std::shared_ptr<LRootControl>) {}
void make_color_panel(std::shared_ptr<LRootControl>) {}

}  // namespace kvplus
