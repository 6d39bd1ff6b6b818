/*
 * Compares the command id with two known shapes; another shape gets title text only once both
 * functions name it.
 */
#include "tools/brush_shape_text.h"

#include "base/ids/cmd_ids.h"

namespace paint {

std::string brush_shape_name(int id) {
  if (id == cmd::tool_shape_polyline) return "連続直線";
  if (id == cmd::tool_shape_curve) return "曲線";
  return {};
}

std::string brush_shape_hint(int id) {
  return id == cmd::tool_shape_polyline || id == cmd::tool_shape_curve ? "Ctrl+クリック 描画" : "";
}

}  // namespace paint
