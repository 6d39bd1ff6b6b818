// The library's two exports, as the program looks them up by name.
#pragma once

#include "plugin_host/plugin_interface.h"

extern "C" {
// Always 1.
__attribute__((visibility("default"))) int kv_plus_get_api_version();
// Fills the block's entries, makes the plug-in object and writes the
// start-up banner to the debug sink.
__attribute__((visibility("default"))) void kv_plus_init(plugin_interface* block);
}
