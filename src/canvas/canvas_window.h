// The canvas window: a windowed control in a page of a main window that turns
// window messages and the control library's mouse callbacks into calls on its
// canvas view, and forwards painting and resizing. It draws nothing and decides
// nothing itself; while no view is bound every forwarding call does nothing.
//
// Messages it answers itself (everything else goes to TWinControl2):
//  - WM_ERASEBKGND: 1 (the view paints every pixel);
//  - WM_GETDLGCODE: 3 or-ed in (arrows and Tab reach the canvas);
//  - WM_MOUSEWHEEL: the signed high word of wParam is the delta, lParam's
//    unsigned words the screen point, made a client point;
//  - 0x7FF0 (a tablet packet): 1; packets are read by polling;
//  - 0x7FF5 (tablet proximity): the view's pen-in-proximity flag := the low
//    word of lParam is non-zero; 1;
//  - 0x7FF8 (a tablet extension packet): ignored.
// The modifier word of the mouse callbacks is not forwarded: the view reads the
// global key state. An exception while a message is handled is dropped.
#pragma once

#include "sgui/win_control2.h"

namespace paint {

class CanvasView;
class CPicture;
class c_view;

class TCUI : public sgui::TWinControl2 {
public:
  explicit TCUI(TComponent* owner);

  void WndProc(TMessage& m) override;
  void LButtonDown(int x, int y, int keys) override;
  void LButtonDrag(int x, int y, int keys) override;
  void LButtonUp(int x, int y, int keys) override;
  void RButtonDown(int x, int y, int keys) override;
  void RButtonDrag(int x, int y, int keys) override;
  void RButtonUp(int x, int y, int keys) override;
  void MouseHover(int x, int y, int keys) override;
  // The view redraws itself whole.
  void Draw() override;
  // With a window handle: the view's client size.
  void Resized() override;
  // Never called.
  virtual void Reserved() {}

  CanvasView* view = nullptr;  // not owned; null until the handle binds it
  CPicture* picture = nullptr;  // not owned
  c_view* owner = nullptr;      // the handle

private:
  void HandleMessage(TMessage& m);
};

}  // namespace paint
