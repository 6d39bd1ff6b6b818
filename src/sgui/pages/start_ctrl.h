// The start page: one button per canvas size, first the size used last
// (parameters 20001 x 20002), then every line of "config/preset_sizes.txt"
// under the program folder. A button shows a white rectangle in the canvas's
// shape at 1/40 and the size under it; releasing the mouse on it stores its
// size and resolution as those of the next new picture and runs command
// cmd::file_new_with_last_size, which makes that picture. Buttons are made
// once, with the page.
//
// A preset line holds width, height and an optional resolution as the first
// three runs of digits (the edition's resolution parameter when absent). Lines
// without two numbers, with a number too long for 32 bits, or with a size
// outside 1 … 30000 give no button (the last two with a debug line).
#pragma once

#include <string>
#include <vector>

#include "sgui/graphic_control2.h"
#include "sgui/win_control2.h"

namespace sgui {

class TNewPicButton : public TGraphicControl2 {
public:
  explicit TNewPicButton(TComponent* owner);

  int canvas_width = 0, canvas_height = 0;  // pixels
  int resolution = 0;                       // pixels per inch

  // Width max(100, W / 40 + 10), height max(100, H / 40 + 20).
  void FitSize();
  void Draw() override;
  void LButtonUp(int x, int y, int keys) override;
};

// The buttons' row container; the buttons are its children, not owned here.
class TNewPicPanel : public TWinControl2 {
public:
  explicit TNewPicPanel(TComponent* owner);
  std::vector<TNewPicButton*> buttons;
};

class TStartCtrl : public TWinControl2 {
public:
  explicit TStartCtrl(TComponent* owner);

  TNewPicPanel* panel = nullptr;  // made with the first button

  // One button for the size text; nothing for a line that gives no size.
  void AddPreset(const std::string& text);
  // Flows the buttons into rows as wide as the panel; the panel takes their
  // height. A button wider than the panel stands alone at x = 0.
  void ArrangeButtons();

  void Draw() override;
  void Resized() override;
};

}  // namespace sgui
