#include "plugin/host_functions.h"

namespace kvplus {

namespace {
plugin_interface* g_block = nullptr;
}

plugin_interface* get_block() { return g_block; }
void set_block(plugin_interface* block) { g_block = block; }

HWND host_get_main_window() {
  return g_block && g_block->host_get_main_window ? static_cast<HWND>(g_block->host_get_main_window()) : nullptr;
}

}  // namespace kvplus
