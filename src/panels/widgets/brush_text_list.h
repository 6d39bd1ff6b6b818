// The brush-text list: one row per line of config/brushtext.txt in the
// program folder (empty lines too), read once when the list is made. A
// missing file is first written with four lines: an empty one, "にゃーん",
// "○●◎" and "★☆"; a file that cannot be written is not reported (the list
// still shows those four).
#pragma once

#include <string>
#include <vector>

#include "sgui/scroll/scroll_box.h"

namespace paint {

class TBrushTextItem;

// The lines a new brush-text file holds.
const std::vector<std::string>& default_brush_texts();

class TBrushTextList : public sgui::TKVScrollBox {
public:
  explicit TBrushTextList(TComponent* owner);  // empty, 600 high
  void LoadFromFile(const std::string& path);
  void LayoutItems() override;
  TBrushTextItem* Row(int i) const;
};

}  // namespace paint
