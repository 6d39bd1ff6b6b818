// The window messages that the main document windows and the menu window
// answer alike, before their own and the form's handling:
//  - WM_WINDOWPOSCHANGED: the window moved or was resized (moved := true);
//    passed on;
//  - WM_GETDLGCODE: arrows and Tab or-ed into the result (the keys reach the
//    program rather than moving the focus);
//  - WM_MOUSEWHEEL: lParam's signed words are a screen point, made a client
//    point of the window, the signed high word of wParam the delta; to the
//    active view's canvas, and passed on only when there is none;
//  - WM_DROPFILES: the window takes the focus and every dropped file opens, in
//    the order of the drop;
//  - 0x7FF0 (a tablet packet): 1; packets are read by polling;
//  - 0x7FF5 (tablet proximity): the low word of lParam is non-zero when the pen
//    comes near; the active view's canvas keeps the flag; passed on;
//  - 0x9001: swallowed.
#pragma once

#include "platform/gui/vcl/classes.h"

class TForm;

namespace sgui {

// True when the message is handled and goes no further.
bool handle_shared_window_message(TForm* form, TMessage& m, bool& moved);

}  // namespace sgui
