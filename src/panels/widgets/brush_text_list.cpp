/*
 * Turns a text file into a scrollable list with one row per line. The constructor leaves the list
 * empty; LoadFromFile reads the lines, or falls back on the defaults, then adds the rows and
 * arranges them.
 */
#include "panels/widgets/brush_text_list.h"

#include "panels/widgets/brush_list_rows.h"
#include "panels/widgets/brush_sample_list.h"
#include "platform/core/files.h"
#include "platform/core/string_list.h"

namespace paint {

const std::vector<std::string>& default_brush_texts() {
  static const std::vector<std::string> lines = {"", "にゃーん", "○●◎", "★☆"};
  return lines;
}

TBrushTextList::TBrushTextList(TComponent* owner) : TKVScrollBox(owner) {
  vertical_only = true;
  SetHeight(600);
}

void TBrushTextList::LoadFromFile(const std::string& path) {
  TStringList lines;
  if (FileExists(path)) {
    lines.LoadFromFile(path);
  } else {
    // Filled before the save is tried, so the loop below has its lines even when writing throws.
    lines.Assign(default_brush_texts());
    try {
      lines.SaveToFile(path);
    } catch (...) {
      // Not reported: the list shows the default lines all the same.
    }
  }
  for (const std::string& line : lines.Lines()) {
    auto* row = new TBrushTextItem(this);
    row->text = line;
    row->SetParent(body);
    // Rows are appended to what items already holds; nothing here clears it.
    items.push_back(row);
  }
  Arrange();
}

void TBrushTextList::LayoutItems() { layout_list_rows(this); }

TBrushTextItem* TBrushTextList::Row(int i) const {
  return static_cast<TBrushTextItem*>(static_cast<const ptrvector<sgui::TWinControl2>&>(items)[i]);
}

}  // namespace paint
