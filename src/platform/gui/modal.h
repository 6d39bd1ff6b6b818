// Modal boxes, dialogs and windows, and the drops that wait for them.
//
// A modal box or dialog runs the loop inside it (loop.h), and that loop takes
// every queued message. A file dropped meanwhile would open at once: behind
// the box, or under the question it asks (a picture it asks to save could be
// gone by the time the answer comes). So while a modal scope lives, a queued
// WM_DROPFILES is left in the queue untaken, with whatever follows it taken
// as before; once the last scope has ended, the drops are taken in the order
// they came.
//
// The window that was active as a scope began is its owner. When the scope
// ends with the activation still on the box that closed (or on nothing of
// ours), the owner is activated again, as the system gives a modal dialog's
// owner the activation back as the dialog closes: the keyboard is back where
// it was, whatever lies under the pointer and with or without a window
// manager. A window that took the activation meanwhile keeps it.
#pragma once

#include "platform/gui/gui_types.h"

namespace paint {

// Marks a modal box, dialog or window as up for its lifetime (GUI thread).
// Scopes nest.
class modal_scope {
public:
  modal_scope();
  ~modal_scope();
  modal_scope(const modal_scope&) = delete;
  modal_scope& operator=(const modal_scope&) = delete;

private:
  HWND owner_;
};

// Whether a modal scope lives.
bool modal_running();

}  // namespace paint
