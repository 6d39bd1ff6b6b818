// The program's side of the link with an external recorder program.
//
// The recorder posts 0x9B01 (attach) and 0x9B02 (detach) to a main window.
// While it is attached, the end of every stroke sends its window 0x9B03
// (wParam 0, lParam 0, synchronously). The window is found among the
// top-level windows by its exact title "KorvelPaintRecorder"; with several,
// the last one enumerated. Once found it is kept, also across a detach; a
// later attach searches again and takes a window found then.
//
// Before each send the kept window is checked: one that no longer exists or
// no longer has the title is forgotten and searched for again, so a closed
// recorder's handle (which the window system may give to another window) is
// never sent to.
//
// GUI thread only. Only windows of this process are visible to the
// enumeration here.
#pragma once

#include "platform/gui/gui_types.h"

namespace paint {

inline constexpr const char* kRecorderTitle = "KorvelPaintRecorder";
inline constexpr UINT kRecorderPainted = 0x9B03;

// The recorder's window, or null while none has been found.
HWND recorder_window();
// Forgets the window (a test's fresh start).
void forget_recorder_window();

void attach_recorder();
void detach_recorder();
// Installed as the brush engine's hook at start-up.
void send_recorder_painted();
// Makes send_recorder_painted the engine's hook.
void install_recorder_link();

}  // namespace paint
