// The program's entry: the class library's application, the hidden main form
// (whose creation starts everything) and the message loop.
#pragma once

#include "app/paint_app.h"

namespace paint {

// Runs the program to its end. The command line must be set first
// (set_command_line). An exception that reaches here is shown in the
// exception box (a foreign one with an empty text). Always 0. An exit()
// meanwhile, as the window system's when its display goes away, ends the
// process at once, with no destructor run (c_exit_guard).
int run_program(c_app_start hooks = {});

// The hooks of the full program: the plug-in manager, the settings owner, the
// tools' option panels, the UI manager (which opens the main windows) and the
// command dispatch.
c_app_start program_start_hooks();

}  // namespace paint
