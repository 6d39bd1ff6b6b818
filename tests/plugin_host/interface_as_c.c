/* The interface header compiled as C: its layout assertions run in this
 * translation unit too, and the sizes below are compared with the C++ view. */
#include "plugin_host/plugin_interface.h"

size_t c_sizeof_plugin_interface(void) { return sizeof(plugin_interface); }
size_t c_sizeof_widget_host_record(void) { return sizeof(widget_host_record); }
size_t c_sizeof_widget_paint_record(void) { return sizeof(widget_paint_record); }
size_t c_offsetof_host_get_layer_tile(void) { return offsetof(plugin_interface, host_get_layer_tile); }
size_t c_sizeof_plugin_layer_info(void) { return sizeof(plugin_layer_info); }
