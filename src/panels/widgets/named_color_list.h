// The named-colour list: one row per valid line of config/col.txt in the
// program folder, read once when the list is made. A missing file gives an
// empty list.
//
// A line is a name followed by a colour, the name running up to the first "#"
// or "@" (the file is decoded to UTF-8 first, where those bytes never sit
// inside a character):
//   name#RRGGBB     six hexadecimal digits; more characters are ignored,
//                   fewer or a non-hex digit among the six ignore the line;
//   name@R,G,B      three runs of decimal digits, the first right after "@",
//                   any non-digits between them; each kept in 8 bits (its
//                   low byte); a missing run ignores the line.
// A line with neither character is ignored.
#pragma once

#include <string>
#include <string_view>

#include "base/math/color.h"
#include "sgui/scroll/scroll_box.h"

namespace paint {

class TNamedColorItem;

// The name and colour of a line; false for a line that gives none.
bool parse_named_color_line(std::string_view line, std::string& name, Rgb& color);

class TNamedColorList : public sgui::TKVScrollBox {
public:
  explicit TNamedColorList(TComponent* owner);  // empty, 200 high
  // Adds a row per valid line when the file exists (each row paired with the
  // next one), then lays the rows out.
  void LoadFromFile(const std::string& path);
  void LayoutItems() override;
  TNamedColorItem* Row(int i) const;
};

}  // namespace paint
