// The tool ids the whole program uses (16-bit) and the predicates that
// classify them (each tool's screen cursor: tool_cursor.h). Ids 34 and 35 name operations that
// commands begin on a picture; they pass through the same predicates.
#pragma once

#include <cstdint>

#include "raster/op_kind.h"

namespace paint {

inline constexpr int16_t tool_hand = 1;            // scroll the view (Space)
inline constexpr int16_t tool_brush = 2;
inline constexpr int16_t tool_eraser = 3;          // Ctrl
inline constexpr int16_t tool_move = 4;            // layer or selection content
inline constexpr int16_t tool_select_brush = 5;
inline constexpr int16_t tool_select_eraser = 6;
inline constexpr int16_t tool_magic_wand = 7;
inline constexpr int16_t tool_bucket = 8;
inline constexpr int16_t tool_zoom = 9;
inline constexpr int16_t tool_rotate = 10;         // Alt+Space
inline constexpr int16_t tool_spuit = 11;          // eyedropper; Alt
inline constexpr int16_t tool_path = 12;           // anchors of the current path
inline constexpr int16_t tool_lasso = 13;
inline constexpr int16_t tool_shape = 15;          // rectangle, ellipse, polygon, curve selections
inline constexpr int16_t tool_vector = 16;
inline constexpr int16_t tool_gradation = 17;
inline constexpr int16_t tool_rotate_at_point = 18;
inline constexpr int16_t tool_centre_view = 19;
inline constexpr int16_t tool_tilt_rotate = 20;
inline constexpr int16_t tool_tilt_zoom = 21;
inline constexpr int16_t tool_scale_rotate = 22;
inline constexpr int16_t tool_pivot_rotate = 26;   // two-finger gesture manner
inline constexpr int16_t tool_panel_guide = 29;    // comic-panel guide
inline constexpr int16_t tool_lasso_fill = 33;
inline constexpr int16_t op_command_paint = 34;    // fill, line extraction, gradation by command
inline constexpr int16_t op_command_select = 35;   // selection edit by command
inline constexpr int16_t tool_pick_layer = 36;
inline constexpr int16_t tool_brush_size_drag = 37;  // Ctrl+Alt
inline constexpr int16_t tool_drag_zoom = 38;        // Ctrl+Space, Muhenkan
inline constexpr int16_t tool_zoom_out = 39;         // Ctrl+Alt+Space
// As a temporary tool only: the eraser of the current kind (6 while the
// selection brush is selected, else 3).
inline constexpr int16_t tool_current_eraser = 40;
// Binding patterns: any brush-like tool; the brush on a vector layer.
inline constexpr int16_t tool_any_brush = 1000;
inline constexpr int16_t tool_vector_brush = 1001;
// Deletes the vector stroke under the pointer (Alt on a vector layer).
inline constexpr int16_t tool_delete_vec_stroke = 1002;
inline constexpr int16_t tool_pick_layer_in_folder = 1100;

// 2, 3, 5, 6: the tools that draw with a brush.
constexpr bool is_brush_tool(int id) {
  return id == tool_brush || id == tool_eraser || id == tool_select_brush || id == tool_select_eraser;
}
// 2, 3, 4, 8, 34: the tool needs an editable current layer.
constexpr bool is_layer_op(int id) { return is_paint_op(uint16_t(id)) || id == tool_move; }
// Selecting any tool commits a floating selection.
constexpr bool tool_change_commits_float(int /*id*/) { return true; }
// A brush-like tool in brush shape mode 4, the shape tool in mode 5 or 6, the
// vector tool in mode 6: the tool builds a curve.
bool tool_uses_curve(int id);
// A brush-like tool in brush shape mode 3.
bool tool_uses_polyline(int id);

}  // namespace paint
