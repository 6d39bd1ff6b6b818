// The sample-brush list: the oil brush, the three sample brush files
// (sample_brush/<name>.kvb of the program folder) and the built-in presets,
// one 18-pixel row each. It fills itself when made; a row's click applies its
// brush to the current one.
#pragma once

#include "sgui/scroll/scroll_box.h"

namespace paint {

class TBrushSampleItem;

// Rows are 130 wide at y = 18 × index; only a vertical bar; 600 high.
void layout_list_rows(sgui::TKVScrollBox* list);

class TBrushSampleList : public sgui::TKVScrollBox {
public:
  explicit TBrushSampleList(TComponent* owner);
  void LayoutItems() override;
  TBrushSampleItem* Row(int i) const;

private:
  void Add(const std::string& caption, const std::string& text);
};

}  // namespace paint
