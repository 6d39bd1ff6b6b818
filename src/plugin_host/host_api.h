// The program's side of a plug-in's interface block: the host functions and
// the host window functions, written into a block just before "kv_plus_init".
#pragma once

#include "plugin_host/plugin_interface.h"

namespace paint {

// Writes the 48 host functions into the block, in number order.
void init_plugin_api(plugin_interface* block);
// Writes the 3 host window functions into the block.
void init_plugin_window_api(plugin_interface* block);

}  // namespace paint
