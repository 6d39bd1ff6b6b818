// The base of every windowless control the program draws itself: painted on
// its parent, which also hit-tests it and holds the mouse for it while its left
// button is down.
//
// After the class library's own handling: WM_WINDOWPOSCHANGED calls Resized; a
// move calls LButtonDrag only while lbutton_down is set (no hover, no right
// drag); presses, double clicks and releases of both buttons keep the button
// flags and call their operations; WM_MBUTTONDOWN writes the debug dump of
// TWinControl2. Exceptions are not caught here: they reach the class library,
// which shows them (unless a windowed parent drops them in its own window
// procedure).
#pragma once

#include "platform/gui/vcl/controls.h"

namespace sgui {

class TGraphicControl2 : public TGraphicControl {
public:
  explicit TGraphicControl2(TComponent* owner);

  bool lbutton_down = false;
  bool rbutton_down = false;

  // A parent's layout gives the control a width; the default sets Width.
  virtual void SetLayoutWidth(int width);
  virtual void LButtonDown(int x, int y, int keys);
  // The default calls LButtonDown.
  virtual void LButtonDblClk(int x, int y, int keys);
  virtual void LButtonDrag(int x, int y, int keys);
  virtual void LButtonUp(int x, int y, int keys);
  virtual void RButtonDown(int x, int y, int keys);
  virtual void RButtonUp(int x, int y, int keys);
  virtual void Draw();
  // Paints the control's look onto another canvas at (x, y).
  virtual void DrawTo(TCanvas* canvas, int x, int y);
  // When Visible: DrawTo at (x + Left, y + Top); a parent row paints its graphic
  // children into its own picture with it.
  virtual void DrawAtOffset(TCanvas* canvas, int x, int y);
  virtual void Resized();
  // Each idle step, for controls registered with add_idle_graphic_control.
  virtual void IdleUpdate();

  // Draws at once on the control's canvas, outside the paint cycle, while the
  // control is Visible and its parent exists and has a window.
  void DrawNow();

  void WndProc(TMessage& m) override;

protected:
  void Paint() override;
};

}  // namespace sgui
