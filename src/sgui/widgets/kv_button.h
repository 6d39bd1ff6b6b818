// A push button drawn by the program: a one-pixel raised frame, sunken while
// pressed, with its caption (the control's Caption) centred. Click runs on a
// release inside the button; a press dragged outside shows the button up and
// does not click, dragged back in it does.
#pragma once

#include "sgui/win_control2.h"

namespace sgui {

class TKVButton : public TWinControl2 {
public:
  explicit TKVButton(TComponent* owner);

  bool pressed = false;

  // The button was pressed and released inside it.
  void Click() override;

  void Draw() override;
  void LButtonDown(int x, int y, int keys) override;
  void LButtonDrag(int x, int y, int keys) override;
  void LButtonUp(int x, int y, int keys) override;

private:
  bool Inside(int x, int y) const { return x >= 0 && x < Width() && y >= 0 && y < Height(); }
};

}  // namespace sgui
