// The base of every windowed control the program draws itself.
//
// TWinControl2 turns the window messages the program cares about into a fixed
// set of virtual operations, all empty by default, and routes the class
// library's painting into Draw. In every mouse operation x and y are the signed
// 16-bit client coordinates of the message and keys its MK_ flags.
//
// The window procedure, per message:
//  1. A composition result (WM_IME_COMPOSITION with GCS_RESULTSTR) is read from
//     the window's input context, at most 1034 bytes, and handed to ImeText once;
//     the message goes no further, so no WM_CHAR follows for it.
//  2. With erase_background off, WM_ERASEBKGND and a composition without result
//     are answered with 1 and go no further.
//  3. Everything else is handled by the class library first, then:
//     focus changes, WM_WINDOWPOSCHANGED (Resized), WM_GETDLGCODE (3 or-ed in,
//     so arrows and Tab reach the control), keys and characters (whatever
//     mouse_input says), and, with mouse_input on, the mouse: a left press
//     focuses (with focus_on_click), captures the mouse and becomes the
//     captured window; a double click sets lbutton_down but takes neither focus
//     nor capture; the right button takes no capture (and the class library
//     makes no click of a press and release: subclasses make their own).
//     WM_MBUTTONDOWN writes a line of 44 "=" and the class names of the control
//     and its parents to the debug output; the tablet's proximity message
//     0x7FF5 calls PenProximity and writes "proximity".
//  4. An exception thrown in 1 to 3, the class library's handling included, is
//     dropped: a failing control never breaks message handling.
#pragma once

#include <string>

#include "platform/gui/vcl/controls.h"

namespace sgui {

class TWinControl2 : public TCustomControl {
public:
  explicit TWinControl2(TComponent* owner);
  ~TWinControl2() override;

  // The control's place in the content of a scroll box, in content
  // coordinates (set_scroll_item_rect, layout.h); nothing else reads it.
  int item_x = 0, item_y = 0, item_width = 0, item_height = 0;
  bool rbutton_down = false;  // from WM_RBUTTONDOWN until after RButtonUp
  bool lbutton_down = false;  // from a left press or double click until after LButtonUp
  // Off: the control paints its whole area itself and nothing is erased.
  bool erase_background = true;
  // A left press first gives the control the keyboard focus.
  bool focus_on_click = true;
  // Off: every mouse-button and mouse-move message is ignored.
  bool mouse_input = true;

  // A parent's layout gives the control a width; the default sets Width.
  virtual void SetLayoutWidth(int width);
  virtual void LButtonDown(int x, int y, int keys);
  // The default calls LButtonDown.
  virtual void LButtonDblClk(int x, int y, int keys);
  virtual void LButtonDrag(int x, int y, int keys);
  virtual void LButtonUp(int x, int y, int keys);
  virtual void RButtonDown(int x, int y, int keys);
  virtual void RButtonDrag(int x, int y, int keys);
  virtual void RButtonUp(int x, int y, int keys);
  virtual void MouseHover(int x, int y, int keys);
  // The default: LButtonDrag while the left button is down, else RButtonDrag
  // while the right one is, else MouseHover.
  virtual void MouseMoved(int x, int y, int keys);
  // The tablet's proximity message; lparam as it came.
  virtual void PenProximity(LPARAM lparam);
  // The window losing, resp. getting, the focus.
  virtual void FocusGained(HWND previous);
  virtual void FocusLost(HWND next);
  virtual void KeyPressed(int vk);
  virtual void KeyReleased(int vk);
  virtual void CharTyped(char c);
  virtual void ImeText(const std::string& text);
  // Paints the control; called by the class library's painting and directly by
  // code that wants an immediate redraw while the window exists.
  virtual void Draw();
  // Paints the control's look onto a container's canvas at (x, y).
  virtual void DrawTo(TCanvas* canvas, int x, int y);
  // The control moved or was resized; containers lay out their children here.
  virtual void Resized();
  // Each idle step, for controls registered with add_idle_control.
  virtual void IdleUpdate();

  // Invalidates the whole control without erasing, only while the control has a
  // window and its parent exists and has one.
  void InvalidateNoErase();

  void WndProc(TMessage& m) override;

protected:
  void Paint() override;

private:
  void HandleMessage(TMessage& m);
};

// The window of the TWinControl2 that took the mouse on its last left press,
// null after the matching release. Controls that open a popup menu while the
// button is down release the capture first when it is set.
HWND captured_window();

// The debug dump of WM_MBUTTONDOWN: a line of 44 "=", then the class name of
// the control and of each parent up to the top-level window, one per line.
void dump_control_chain(TControl* control);

}  // namespace sgui
