#include "panels/brush/texture_effect_list.h"

#include "panels/brush/brush_param_meta.h"
#include "picture/mode_flags.h"

namespace paint {

TBrushTextureEffectList::TBrushTextureEffectList(TComponent* owner) : s_brush_menu_list(owner) {
  const bool english = ui_language_english();
  AddItem(english ? "brush opacity" : "ブラシ 濃度", 0);
  AddItem(english ? "layer opacity" : "ﾚｲﾔｰ 透明度", 1);
  AddItem(english ? "foreground color・background color" : "前景色・背景色", 2);
  Hint = english ? "texture effect" : "テクスチャ効果";
  param_id = 21;
  selected_tag = -1;
  ParamChanged(get_current_brush(), param_id);
  update_brush_ctrl_enabled(this, param_id);
}

}  // namespace paint
