// The rows of the sample-brush, brush-text and named-colour lists: small
// 18-pixel-high controls that each stand for one entry. The lists that own
// them place them; a row's click applies its entry.
//
// A row paints white (a highlighted colour row light blue), the colour row a
// square of its colour from (1, 1) to (h - 2, h - 2), and then its text at
// x = h, y = 1 over what is there (h = the row's height).
#pragma once

#include <string>

#include "base/math/color.h"
#include "sgui/win_control2.h"

namespace paint {

// Each row is 18 pixels high and neither erases its background nor takes the
// focus when clicked.
// A sample brush: a built-in preset carries its brush text; a sample brush
// file (sample_brush/<caption>.kvb) carries none.
//
// A click applies the preset text to the current brush, or loads the sample
// file into it; a missing file leaves the brush alone and writes a debug line
// naming the file.
class TBrushSampleItem : public sgui::TWinControl2 {
public:
  explicit TBrushSampleItem(TComponent* owner);
  int selected = 0;
  std::string caption;
  std::string brush_text;

  void Draw() override;
  void DrawTo(TCanvas* canvas, int x, int y) override;
  void LButtonDown(int x, int y, int keys) override;
};

// One line of the brush-text list: the text the letter brush writes.
// A click makes the text the letter brush's lines and switches the current
// brush to the letter type, or to the normal type for the empty line.
class TBrushTextItem : public sgui::TWinControl2 {
public:
  explicit TBrushTextItem(TComponent* owner);
  int selected = 0;
  std::string text;

  void Draw() override;
  void DrawTo(TCanvas* canvas, int x, int y) override;
  void LButtonDown(int x, int y, int keys) override;
};

// A named colour. It is among the application's idle controls exactly while
// it exists, so its selection can follow the current colour: it is
// highlighted while its colour is the current slot's.
//
// A click (with the colour manager there) sets the current colour; with
// exactly Shift it also sets the other slot to the paired row's colour (the
// row after it, when there is one), with exactly Alt it sets only the other
// slot.
class TNamedColorItem : public sgui::TWinControl2 {
public:
  explicit TNamedColorItem(TComponent* owner);
  ~TNamedColorItem() override;
  TNamedColorItem* pair = nullptr;  // the paired row (the other colour), not owned
  Rgb color;
  std::string name;
  unsigned char selected = 0;

  void Draw() override;
  void DrawTo(TCanvas* canvas, int x, int y) override;
  void LButtonDown(int x, int y, int keys) override;
  void IdleUpdate() override;
};

}  // namespace paint
