/*
 * Passes each window message through WndProc to HandleMessage, which answers a few itself, lets
 * the class library act on the rest, then calls the matching virtual operation. The button flags
 * set by a press decide whether a later move becomes a left drag, a right drag or a hover. One
 * file-wide handle, shared by all these controls, records the window that took the mouse. Since a
 * handler may delete the control, members are touched after such a call only when the guard still
 * reports it alive.
 */
#include "sgui/win_control2.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/core/debug.h"
#include "platform/gui/input.h"

namespace sgui {

namespace {

HWND g_captured_window = nullptr;

// Longest composition result read, as the input context's buffer allows.
constexpr int kImeTextMax = 1034;

// The unqualified name of the object's class ("TKVSlider", "TPanel").
std::string class_name(const TObject* o) {
  const char* mangled = typeid(*o).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  // For "sgui::TPanel" the last "::" is at index 4, so the result starts at index 6. A name that
  // could not be demangled is kept as it came.
  std::size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::string ime_result_text(HWND h) {
  HIMC imc = ImmGetContext(h);
  char buf[kImeTextMax + 1];
  LONG n = ImmGetCompositionStringA(imc, GCS_RESULTSTR, buf, kImeTextMax);
  ImmReleaseContext(h, imc);
  // The API returns a byte count without a terminator, or a negative error code, which becomes an
  // empty text. The clamp keeps the terminator inside the array: index 1034 is its last element.
  if (n < 0) n = 0;
  if (n > kImeTextMax) n = kImeTextMax;
  buf[n] = '\0';
  return std::string(buf, std::size_t(n));
}

}  // namespace

HWND captured_window() { return g_captured_window; }

void dump_control_chain(TControl* control) {
  paint::dputs(std::string(44, '='));
  for (TControl* c = control; c; c = c->Parent()) paint::dputs(class_name(c));
}

TWinControl2::TWinControl2(TComponent* owner) : TCustomControl(owner) {
  // The left press captures the mouse here, and a double click does not.
  capture_on_press_ = false;
  // Subclasses make their own clicks (TKVButton::Click).
  click_events_ = false;
}

TWinControl2::~TWinControl2() {
  BeginDestroy();
  // Keeps captured_window() from returning the handle of a window that is gone. Handle() is read
  // only once a window is known to exist.
  if (HandleAllocated() && g_captured_window == Handle()) g_captured_window = nullptr;
}

void TWinControl2::SetLayoutWidth(int width) { SetWidth(width); }
void TWinControl2::LButtonDown(int, int, int) {}
void TWinControl2::LButtonDblClk(int x, int y, int keys) { LButtonDown(x, y, keys); }
void TWinControl2::LButtonDrag(int, int, int) {}
void TWinControl2::LButtonUp(int, int, int) {}
void TWinControl2::RButtonDown(int, int, int) {}
void TWinControl2::RButtonDrag(int, int, int) {}
void TWinControl2::RButtonUp(int, int, int) {}
void TWinControl2::MouseHover(int, int, int) {}

void TWinControl2::MouseMoved(int x, int y, int keys) {
  // With both buttons held, the left one wins.
  if (lbutton_down)
    LButtonDrag(x, y, keys);
  else if (rbutton_down)
    RButtonDrag(x, y, keys);
  else
    MouseHover(x, y, keys);
}

void TWinControl2::PenProximity(LPARAM) {}
void TWinControl2::FocusGained(HWND) {}
void TWinControl2::FocusLost(HWND) {}
void TWinControl2::KeyPressed(int) {}
void TWinControl2::KeyReleased(int) {}
void TWinControl2::CharTyped(char) {}
void TWinControl2::ImeText(const std::string&) {}
void TWinControl2::Draw() {}
void TWinControl2::DrawTo(TCanvas*, int, int) {}
void TWinControl2::Resized() {}
void TWinControl2::IdleUpdate() {}

void TWinControl2::Paint() { Draw(); }

void TWinControl2::InvalidateNoErase() {
  if (!HandleAllocated() || !Parent() || !Parent()->HandleAllocated()) return;
  RECT r{0, 0, Width(), Height()};
  InvalidateRect(Handle(), &r, FALSE);
}

void TWinControl2::WndProc(TMessage& m) {
  try {
    HandleMessage(m);
  } catch (...) {
    // Dropped: the message counts as handled.
  }
}

void TWinControl2::HandleMessage(TMessage& m) {
  // Tested before the erase rule below, which would otherwise swallow the result when
  // erase_background is off.
  if (m.Msg == WM_IME_COMPOSITION && (m.LParam & GCS_RESULTSTR)) {
    ImeText(ime_result_text(Handle()));
    return;
  }
  if ((m.Msg == WM_ERASEBKGND || m.Msg == WM_IME_COMPOSITION) && !erase_background) {
    m.Result = 1;
    return;
  }

  // Must exist before the first call that could delete the control; the checks below depend on it.
  TObjectGuard alive(this);
  TCustomControl::WndProc(m);
  if (!alive.Alive()) return;

  // The macros keep the sign: with the mouse captured, a low word of 0xFFFB gives x = -5, left of
  // the client area.
  const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
  const int keys = int(m.WParam);
  switch (m.Msg) {
    case WM_SETFOCUS:
      FocusGained(reinterpret_cast<HWND>(m.WParam));
      break;
    case WM_KILLFOCUS:
      FocusLost(reinterpret_cast<HWND>(m.WParam));
      break;
    case WM_WINDOWPOSCHANGED:
      Resized();
      break;
    case WM_GETDLGCODE:
      // Or-ed so that the flags set by the class library survive.
      m.Result |= DLGC_WANTARROWS | DLGC_WANTTAB;
      break;
    case WM_KEYDOWN:
      KeyPressed(int(m.WParam));
      break;
    case WM_KEYUP:
      KeyReleased(int(m.WParam));
      break;
    case WM_CHAR:
      CharTyped(char(m.WParam & 0xFF));
      break;
    case WM_MOUSEMOVE:
      if (mouse_input) MouseMoved(x, y, keys);
      break;
    case WM_LBUTTONDOWN:
      if (!mouse_input) break;
      if (focus_on_click) {
        SetFocus();
        // SetFocus sends its focus messages before it returns, so their handlers may already have
        // deleted the control.
        if (!alive.Alive()) return;
      }
      SetCapture(Handle());
      g_captured_window = Handle();
      lbutton_down = true;
      LButtonDown(x, y, keys);
      break;
    case WM_LBUTTONUP:
      if (!mouse_input) break;
      // Capture ends before LButtonUp, so the handler sees captured_window() as null, while
      // lbutton_down is still true.
      ReleaseCapture();
      g_captured_window = nullptr;
      LButtonUp(x, y, keys);
      if (alive.Alive()) lbutton_down = false;
      break;
    case WM_LBUTTONDBLCLK:
      if (!mouse_input) break;
      // Windows sends this message in place of the second WM_LBUTTONDOWN, so the flag is set here
      // too; otherwise moves would count as hovering.
      lbutton_down = true;
      LButtonDblClk(x, y, keys);
      break;
    case WM_RBUTTONDOWN:
      if (!mouse_input) break;
      rbutton_down = true;
      RButtonDown(x, y, keys);
      break;
    case WM_RBUTTONUP:
      if (!mouse_input) break;
      RButtonUp(x, y, keys);
      if (alive.Alive()) rbutton_down = false;
      break;
    case WM_MBUTTONDOWN:
      dump_control_chain(this);
      break;
    case 0x7FF5:  // the tablet's proximity message
      PenProximity(m.LParam);
      paint::dputs("proximity");
      break;
    default:
      break;
  }
}

}  // namespace sgui
