/*
 * Builds the two columns, connects them so the slots show the list's selected set from the start,
 * and sizes both alike.
 */
#include "panels/brush/brush_set_panel.h"

#include "base/settings/ui_config.h"
#include "brush/brush_settings.h"
#include "panels/brush/brush_set_ctrl.h"

namespace paint {

TBrushSetPanel::TBrushSetPanel(TComponent* owner) : TWinControl2(owner) {
  brush_set = new TBrushSet(this);
  brush_set->SetParent(this);
  set_list = new TBrushSetList(this);
  set_list->SetParent(this);
  set_list->SetBrushSet(brush_set);
  SetHeight(ColumnHeight());
}

int TBrushSetPanel::ColumnHeight() {
  return get_brush_set_count() * get_ui_config_int("brush_set_item_height", 17) + 2;
}

void TBrushSetPanel::SetLayoutWidth(int width) {
  const int half = width / 2, h = ColumnHeight();
  // A width of 200 puts the list at 2 to 97 and the slots at 102 to 197.
  set_list->SetBounds(2, 0, half - 4, h);
  brush_set->SetBounds(half + 2, 0, width - half - 4, h);
  SetBounds(Left(), Top(), width, h);
}

}  // namespace paint
