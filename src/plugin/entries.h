// The plug-in's entry points: the 22 entries "kv_plus_init" writes into the
// interface block and the widget-hosting entries entry 2 writes into each
// panel window's record. Every entry catches whatever the plug-in's code
// throws and returns normally (0 where it answers a value).
#pragma once

#include "plugin/graphics/d2d_graphics.h"
#include "plugin_host/plugin_interface.h"

namespace kvplus {

// Writes entries 0-21 into the block.
void fill_plugin_entries(plugin_interface* block);
// Writes the widget-hosting entries into a window's record (entries 1 and 3
// stay as the program set them).
void fill_widget_entries(widget_host_record* record);

// What the widget entries do, with their results (the program ignores them).
// Makes the window's root; 0 when it failed (the record then has none).
int create_root(widget_host_record* record);
// Paints the window's root, making its graphics on the first paint when the
// record allows it; result_ok without a root, 0 after a failure.
result_code paint_window(const widget_paint_record* paint);
int resize_window(widget_host_record* record, float width, float height);

}  // namespace kvplus
