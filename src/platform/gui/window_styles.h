// Window styles that only a few windows use, kept out of gui_types.h so that
// adding one does not touch every window's code.
#pragma once

#include "platform/gui/gui_types.h"

// A top-level window that is shown and brought to the front without taking
// the activation or the keyboard focus (a popup over another window).
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;
