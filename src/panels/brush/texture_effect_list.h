// The choice of what a brush's texture acts on (brush parameter 21): the
// brush's opacity (0), the layer's opacity (1), or the mix of foreground and
// background colour (2). It applies only while the brush has a texture.
#pragma once

#include "panels/brush/brush_menu_list.h"

namespace paint {

// Its three items in the interface language, appended to any menu list.
void add_texture_effect_items(sgui::TMenuList* list);

class TBrushTextureEffectList : public s_brush_menu_list {
public:
  explicit TBrushTextureEffectList(TComponent* owner);
};

}  // namespace paint
