// Where every key press and release of the program's windows goes, and the
// Alt and Space system keys the application's message hook catches.
//
// So far the tool state's modifier keys only: Shift, Ctrl and Alt from the
// shift state, Space from its key (on press; released keys clear theirs). The
// typed-value sliders, key bindings, command shortcuts and the spring-loaded
// tool switch come with the key bindings.
#pragma once

#include "platform/gui/vcl/controls.h"

namespace paint {

void route_key_down(WORD key, TShiftState shift);
void route_key_up(WORD key, TShiftState shift);

}  // namespace paint
