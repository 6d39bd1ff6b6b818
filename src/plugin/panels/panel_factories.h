// The factories of the three panels the plug-in registers: each fills a new
// root with the panel's controls (each defined beside its panel).
#pragma once

#include <memory>

namespace kvplus {

class LRootControl;

void make_layer_mask_panel(std::shared_ptr<LRootControl> root);
void make_layer_panel(std::shared_ptr<LRootControl> root);
void make_color_panel(std::shared_ptr<LRootControl> root);

}  // namespace kvplus
