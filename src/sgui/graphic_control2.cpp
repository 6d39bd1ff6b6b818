/*
 * Turns window messages into overridable mouse, resize and paint operations, most of them empty
 * until a subclass fills them in. Painting has two routes: Paint and DrawNow end in Draw on the
 * control's own canvas, while DrawAtOffset goes through DrawTo onto a canvas the caller supplies.
 */
#include "sgui/graphic_control2.h"

#include "sgui/win_control2.h"

namespace sgui {

TGraphicControl2::TGraphicControl2(TComponent* owner) : TGraphicControl(owner) {}

void TGraphicControl2::SetLayoutWidth(int width) { SetWidth(width); }
void TGraphicControl2::LButtonDown(int, int, int) {}
void TGraphicControl2::LButtonDblClk(int x, int y, int keys) { LButtonDown(x, y, keys); }
void TGraphicControl2::LButtonDrag(int, int, int) {}
void TGraphicControl2::LButtonUp(int, int, int) {}
void TGraphicControl2::RButtonDown(int, int, int) {}
void TGraphicControl2::RButtonUp(int, int, int) {}
void TGraphicControl2::Draw() {}
void TGraphicControl2::DrawTo(TCanvas*, int, int) {}
void TGraphicControl2::Resized() {}
void TGraphicControl2::IdleUpdate() {}

void TGraphicControl2::DrawAtOffset(TCanvas* canvas, int x, int y) {
  if (Visible()) DrawTo(canvas, x + Left(), y + Top());
}

void TGraphicControl2::DrawNow() {
  if (Visible() && Parent() && Parent()->HandleAllocated()) Draw();
}

void TGraphicControl2::Paint() { Draw(); }

void TGraphicControl2::WndProc(TMessage& m) {
  // The inherited handling or an operation may delete this control. After such a call no member
  // may be touched until the guard has confirmed that the object still exists.
  TObjectGuard alive(this);
  TGraphicControl::WndProc(m);
  if (!alive.Alive()) return;

  // These macros keep the sign, so a drag that leaves the control to the left or above gives
  // negative coordinates.
  const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
  const int keys = int(m.WParam);
  switch (m.Msg) {
    case WM_WINDOWPOSCHANGED:
      Resized();
      break;
    case WM_MOUSEMOVE:
      if (lbutton_down) LButtonDrag(x, y, keys);
      break;
    case WM_LBUTTONDOWN:
      lbutton_down = true;
      LButtonDown(x, y, keys);
      break;
    case WM_LBUTTONUP:
      // The flag is still set while LButtonUp runs, so an override can tell that a press was in
      // progress.
      LButtonUp(x, y, keys);
      if (alive.Alive()) lbutton_down = false;
      break;
    case WM_LBUTTONDBLCLK:
      lbutton_down = true;
      LButtonDblClk(x, y, keys);
      break;
    case WM_RBUTTONDOWN:
      rbutton_down = true;
      RButtonDown(x, y, keys);
      break;
    case WM_RBUTTONUP:
      RButtonUp(x, y, keys);
      if (alive.Alive()) rbutton_down = false;
      break;
    case WM_MBUTTONDOWN:
      dump_control_chain(this);
      break;
    default:
      break;
  }
}

}  // namespace sgui
