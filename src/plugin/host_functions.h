// The plug-in's way into the program: the interface block that
// "kv_plus_init" received, and wrappers around its host functions and window
// functions. A wrapper checks the block and its entry for null and answers
// its default when either is missing, so the library works (empty) without a
// host.
#pragma once

#include "platform/gui/gui_types.h"
#include "plugin_host/plugin_interface.h"

namespace kvplus {

// The block, or null before "kv_plus_init" (and in tests without a host).
plugin_interface* get_block();
void set_block(plugin_interface* block);

// Window function 2: the program's main window, or null.
HWND host_get_main_window();

}  // namespace kvplus
