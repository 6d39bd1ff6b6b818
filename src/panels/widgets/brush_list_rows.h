// The rows of the sample-brush, brush-text and named-colour lists: small
// 18-pixel-high controls that each stand for one entry. The lists that own
// them place them; a row's click applies its entry.
#pragma once

#include <string>

#include "base/color.h"
#include "sgui/win_control2.h"

namespace paint {

// Each row is 18 pixels high and neither erases its background nor takes the
// focus when clicked.
// A sample brush: a built-in preset carries its brush text; a sample brush
// file (sample_brush/<caption>.kvb) carries none.
class TBrushSampleItem : public sgui::TWinControl2 {
public:
  explicit TBrushSampleItem(TComponent* owner);
  int selected = 0;
  std::string caption;
  std::string brush_text;
};

// One line of the brush-text list: the text the letter brush writes.
class TBrushTextItem : public sgui::TWinControl2 {
public:
  explicit TBrushTextItem(TComponent* owner);
  int selected = 0;
  std::string text;
};

// A named colour. It is among the application's idle controls exactly while
// it exists, so its selection can follow the current colour.
class TNamedColorItem : public sgui::TWinControl2 {
public:
  explicit TNamedColorItem(TComponent* owner);
  ~TNamedColorItem() override;
  TNamedColorItem* pair = nullptr;  // the paired row (the other colour), not owned
  Rgb color;
  std::string name;
  unsigned char selected = 0;
};

}  // namespace paint
