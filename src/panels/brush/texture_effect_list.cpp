/*
 * Offers the texture-effect choices as menu items and opens the list on the current brush's value.
 */
#include "panels/brush/texture_effect_list.h"

#include "brush/record/brush_param.h"
#include "panels/brush/brush_param_meta.h"
#include "picture/ports/mode_flags.h"

namespace paint {

void add_texture_effect_items(sgui::TMenuList* list) {
  const bool english = ui_language_english();
  list->AddItem(english ? "brush opacity" : "ブラシ 濃度", 0);
  list->AddItem(english ? "layer opacity" : "ﾚｲﾔｰ 透明度", 1);
  list->AddItem(english ? "foreground color・background color" : "前景色・背景色", 2);
  list->Hint = english ? "texture effect" : "テクスチャ効果";
}

TBrushTextureEffectList::TBrushTextureEffectList(TComponent* owner) : s_brush_menu_list(owner) {
  add_texture_effect_items(this);
  param_id = bp::texture_effect;
  selected_tag = -1;
  // Comes after param_id is set, as it passes that id on. Until then selected_tag is -1, which
  // matches none of the tags 0 to 2.
  ParamChanged(get_current_brush(), param_id);
  update_brush_ctrl_enabled(this, param_id);
}

}  // namespace paint
