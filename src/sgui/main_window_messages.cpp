/*
 * Answers window messages shared by several forms and passes the work to the UI host. A form's
 * WndProc calls handle_shared_window_message first and stops when it returns true; false lets the
 * message go on, even where something was noted here.
 */
#include "sgui/main_window_messages.h"

#include <vector>

#include "platform/gui/drop.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/window.h"
#include "sgui/sgui_host.h"

namespace sgui {

namespace {

constexpr unsigned kTabletPacket = 0x7FF0;
constexpr unsigned kTabletProximity = 0x7FF5;
constexpr unsigned kIgnored = 0x9001;
void open_dropped_files(TForm* form, HDROP drop) {
  form->SetFocus();
  paint::c_sgui_host* host = paint::get_sgui_host();
  // Index 0xFFFFFFFF asks for the number of files. In the loop, a null buffer asks for a name's
  // length without its terminator, hence the extra one.
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // The whole name, however long: a cut one names another file, or none.
    std::vector<char> name(DragQueryFileA(drop, i, nullptr, 0) + std::size_t(1));
    DragQueryFileA(drop, i, name.data(), UINT(name.size()));
    if (host) host->open_file(name.data());
  }
  // Frees the drop's memory, so it must follow the last query; it runs even without a host.
  DragFinish(drop);
}

}  // namespace

bool handle_shared_window_message(TForm* form, TMessage& m, bool& moved) {
  paint::c_sgui_host* host = paint::get_sgui_host();
  switch (m.Msg) {
    case WM_WINDOWPOSCHANGED:
      moved = true;
      return false;
    case WM_GETDLGCODE:
      m.Result |= DLGC_WANTARROWS | DLGC_WANTTAB;
      return true;
    case WM_MOUSEWHEEL: {
      // The signed macros keep coordinates negative on a monitor left of or above the primary one.
      POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
      if (form->HandleAllocated()) ScreenToClient(form->Handle(), &p);
      return host && host->mouse_wheel(p.x, p.y, GET_WHEEL_DELTA_WPARAM(m.WParam));
    }
    case WM_DROPFILES:
      open_dropped_files(form, reinterpret_cast<HDROP>(m.WParam));
      return true;
    case kTabletPacket:
      m.Result = 1;
      return true;
    case kTabletProximity:
      if (host) host->pen_proximity(LOWORD(std::uintptr_t(m.LParam)) != 0);
      return false;
    case kIgnored:
      return true;
    default:
      return false;
  }
}

}  // namespace sgui
