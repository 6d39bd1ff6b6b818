/*
 * Answers from the brush shape, shape and vector modes in force at the moment of the call, so
 * results change with them.
 */
#include "tools/tool_ids.h"

#include "tools/tool_data.h"

namespace paint {

bool tool_uses_curve(int id) {
  if (is_brush_tool(id)) return get_brush_shape_mode() == 4;
  if (id == tool_shape) return shape_mode == 5 || shape_mode == 6;
  if (id == tool_vector) return vector_mode == 6;
  return false;
}

bool tool_uses_polyline(int id) { return is_brush_tool(id) && get_brush_shape_mode() == 3; }

}  // namespace paint
