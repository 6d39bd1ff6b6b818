/*
 * Passes the tool data's brush shape mode to the brush options; a null argument leaves everything
 * unchanged.
 */
#include "tools/tool_options.h"

#include "tools/tool_data.h"

namespace paint {

void set_tool_object_mode(c_tool_option_object* brush_options, const c_tool_data* tool_data) {
  if (brush_options && tool_data) brush_options->SetMode(tool_data->brush_shape_mode);
}

}  // namespace paint
