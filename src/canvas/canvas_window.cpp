/*
 * Translates window traffic into calls on the bound canvas view. WndProc is the outer guard around
 * HandleMessage, which picks out a few messages and leaves the rest to the base class. Mouse
 * callbacks reach the view as button 0 for left and 1 for right, while both drags and the hover
 * end in the same mouse_move, so the view has to remember for itself which button is down.
 */
#include "canvas/canvas_window.h"

#include "platform/gui/window.h"
#include "canvas/canvas_view.h"

namespace paint {

namespace {

// The tablet's window messages.
constexpr unsigned wt_packet = 0x7FF0;
constexpr unsigned wt_proximity = 0x7FF5;
constexpr unsigned wt_packet_ext = 0x7FF8;

}  // namespace

TCUI::TCUI(TComponent* owner_) : TWinControl2(owner_) {}

void TCUI::WndProc(TMessage& m) {
  try {
    HandleMessage(m);
  } catch (...) {
    // Dropped: the message counts as handled.
  }
}

void TCUI::HandleMessage(TMessage& m) {
  switch (m.Msg) {
    case WM_ERASEBKGND:
      m.Result = 1;
      return;
    case WM_GETDLGCODE:
      TWinControl2::WndProc(m);
      // The base class answers first and the bits are or-ed in afterwards, which keeps its own
      // flags; 3 is DLGC_WANTARROWS (1) plus DLGC_WANTTAB (2).
      m.Result |= 3;
      return;
    case WM_MOUSEWHEEL: {
      const int delta = GET_WHEEL_DELTA_WPARAM(m.WParam);
      POINT p{LOWORD(std::uintptr_t(m.LParam)), HIWORD(std::uintptr_t(m.LParam))};
      // Wheel messages carry screen coordinates, while the view expects client ones as in its
      // other mouse calls.
      if (HandleAllocated()) ::ScreenToClient(Handle(), &p);
      if (view) view->mouse_wheel(p.x, p.y, delta);
      return;
    }
    case wt_packet:
      m.Result = 1;
      return;
    case wt_proximity:
      if (view) view->pen_in_proximity = LOWORD(std::uintptr_t(m.LParam)) != 0;
      m.Result = 1;
      return;
    case wt_packet_ext:
      return;
    default:
      TWinControl2::WndProc(m);
  }
}

void TCUI::LButtonDown(int x, int y, int) {
  if (view) view->mouse_down(0, x, y);
}
void TCUI::LButtonDrag(int x, int y, int) {
  if (view) view->mouse_move(x, y);
}
void TCUI::LButtonUp(int x, int y, int) {
  if (view) view->mouse_up(0, x, y);
}
void TCUI::RButtonDown(int x, int y, int) {
  if (view) view->mouse_down(1, x, y);
}
void TCUI::RButtonDrag(int x, int y, int) {
  if (view) view->mouse_move(x, y);
}
void TCUI::RButtonUp(int x, int y, int) {
  if (view) view->mouse_up(1, x, y);
}
void TCUI::MouseHover(int x, int y, int) {
  if (view) view->mouse_move(x, y);
}
void TCUI::Draw() {
  if (view) view->on_paint_request();
}
void TCUI::Resized() {
  if (view && HandleAllocated()) view->set_client_size(ClientWidth(), ClientHeight());
}

}  // namespace paint
