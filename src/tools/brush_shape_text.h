// What the main document window's title shows beside the current tool for the
// brush shapes that take more than one click.
#pragma once

#include <string>

namespace paint {

// "連続直線" for the polyline shape (cmd::tool_shape_polyline), "曲線" for the
// curve (cmd::tool_shape_curve), empty otherwise.
std::string brush_shape_name(int id);
// "Ctrl+クリック 描画" for those two, empty otherwise.
std::string brush_shape_hint(int id);

}  // namespace paint
