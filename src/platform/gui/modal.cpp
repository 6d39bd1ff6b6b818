#include "platform/gui/modal.h"

#include <QGuiApplication>
#include <QWindow>

#include "platform/gui/gui_internal.h"
#include "platform/gui/loop.h"
#include "platform/gui/window.h"

namespace paint {

namespace {

int g_modal_depth = 0;
// The owner last given the activation back. The window system says so only
// later: a box that comes up before it has (a save's progress window right
// after the file dialog) belongs to that owner all the same.
HWND g_given_back = nullptr;

// The window a modal scope belongs to: the active one, else the one given
// the activation back last, else the one that has the keyboard.
HWND active_owner() {
  if (HWND h = GetActiveWindow()) return GetAncestor(h, GA_ROOT);
  if (g_given_back && IsWindow(g_given_back)) return g_given_back;
  if (HWND h = GetFocus()) return GetAncestor(h, GA_ROOT);
  return nullptr;
}

// The window system takes the activation from a window that goes and gives
// it to nothing, unless a window manager gives it on by a rule of its own.
// The owner is activated again (not raised: it stays where it is among the
// program's windows) while the activation is the program's: the box that
// went had it, or the owner itself, or nothing of the program yet. A window
// that took it meanwhile keeps it, and a user who went to another program
// is not called back.
void give_back_activation(HWND owner) {
  gui::window_rec* w = gui::find_window(owner);
  if (!w || !w->widget || !IsWindowVisible(owner) || !IsWindowEnabled(owner)) return;
  if (QGuiApplication::applicationState() != Qt::ApplicationActive) return;
  QWindow* focus = QGuiApplication::focusWindow();
  if (focus && focus->isVisible() && focus != w->widget->windowHandle()) return;
  g_given_back = owner;
  w->widget->activateWindow();
}

}  // namespace

modal_scope::modal_scope() : owner_(gui_is_running() ? active_owner() : nullptr) { ++g_modal_depth; }

modal_scope::~modal_scope() {
  --g_modal_depth;
  if (gui_is_running()) give_back_activation(owner_);
}

bool modal_running() { return g_modal_depth > 0; }

}  // namespace paint
