// The tool state: the tool the user selected, the tool that held modifier keys
// put in its place, and the sub-modes of the tools that have them.
//
// The application adds one c_tool_data to the services at start-up and keeps it
// until exit; everything else reads it through get_tool_data. The accessors
// answer their documented defaults while there is none.
#pragma once

#include <cstdint>

namespace paint {

// Tool ids used below (the whole table belongs to the tool state).
inline constexpr int16_t tool_brush = 2;
inline constexpr int16_t tool_eraser = 3;
inline constexpr int16_t tool_select_brush = 5;
inline constexpr int16_t tool_select_eraser = 6;
inline constexpr int16_t tool_lasso = 13;
inline constexpr int16_t tool_shape = 15;
inline constexpr int16_t tool_vector = 16;
inline constexpr int16_t tool_gradation = 17;
// As a temporary tool: the eraser of the current kind.
inline constexpr int16_t tool_current_eraser = 40;

class c_tool_data {
public:
  virtual ~c_tool_data() = default;

  // Stores the brush shape mode and tells the application listeners
  // (tool_mode_changed with the selected tool and kind 0).
  void set_brush_shape_mode(int mode);

  int16_t tool_id = tool_brush;  // the selected tool
  int16_t temp_tool_id = 0;      // 0: no temporary tool
  // How brush-like tools draw: 1 freehand, 2 line, 3 polyline, 4 curve,
  // 5 ellipse, 6 rectangle, 7 bezier, 8 trace bezier, 9 quadrilateral.
  uint8_t brush_shape_mode = 1;
};

// Sub-modes and choices kept beside the tool state (settings 30202 to 30205 and
// 10401), and the Alt bindings' subtract switch of the selection tools.
extern int lasso_mode;      // 2: selection, else fill
extern int shape_mode;      // 3 at start
extern int vector_mode;     // 6 at start
extern int gradation_mode;  // 1 at start
extern int spuit_source;    // 1 at start
extern bool subtract_mode;

// The tool state among the services, or null.
c_tool_data* get_tool_data();
// The null-safe form the brush shape commands use.
void set_brush_shape_mode(c_tool_data* tool_data, int mode);
// The effective tool: the temporary tool when one is set, else the selected
// one; the temporary tool 40 is the selection eraser (6) while the selection
// brush (5) is selected and the eraser (3) otherwise. 0 without tool state.
int get_current_tool_id();
// The tool state's brush shape mode; 1 without tool state.
int get_brush_shape_mode();
// A tool's sub-mode: the brush shape mode for 2, 3, 5, 6; lasso_mode for 13;
// shape_mode for 15; vector_mode for 16; gradation_mode for 17; 0 for others.
int get_tool_mode(int tool_id);

}  // namespace paint
