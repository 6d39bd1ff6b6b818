// The shared library's own unit. The code comes whole from kv_plus_qt_core;
// exports.map keeps "kv_plus_get_api_version" and "kv_plus_init" (declared in
// plugin/kv_plus.h) the only names the library exports.
#include "plugin/kv_plus.h"
