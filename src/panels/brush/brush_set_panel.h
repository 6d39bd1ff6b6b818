// The brush-set list beside the slots of the chosen set, as one control of
// the panel columns: the list on the left half, the slots on the right, both
// as high as the set's rows (the brush set count, 10 to 40) of the look
// setting "brush_set_item_height" (17) plus 2.
#pragma once

#include "sgui/win_control2.h"

namespace paint {

class TBrushSet;
class TBrushSetList;

class TBrushSetPanel : public sgui::TWinControl2 {
public:
  explicit TBrushSetPanel(TComponent* owner);
  TBrushSet* brush_set = nullptr;
  TBrushSetList* set_list = nullptr;

  // half = W / 2: the list at (2, 0), half − 4 wide; the slots at
  // (half + 2, 0), W − half − 4 wide; the panel W wide and as high as both.
  void SetLayoutWidth(int width) override;
  // The rows' height in pixels for the present settings.
  static int ColumnHeight();
};

}  // namespace paint
