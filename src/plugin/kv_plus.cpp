/*
 * Fills the program's entry block before the plug-in object starts, and lets no C++ exception
 * cross the C boundary into the caller.
 */
#include "plugin/kv_plus.h"

#include <string>

#include "platform/core/debug.h"
#include "plugin/entries.h"
#include "plugin/plugin.h"

extern "C" int kv_plus_get_api_version() { return KV_PLUS_API_VERSION; }

extern "C" void kv_plus_init(plugin_interface* block) {
  if (!block) return;
  try {
    kvplus::fill_plugin_entries(block);
    kvplus::KVPlusPlugin::start(block);
    OutputDebugString("//" + std::string(51, '=') + "kv_plus_qt" + std::string(85, '=') + "\n");
  } catch (...) {
  }
}
