// The screen cursor number of each tool (the cursor table the application
// loads: 1 zoom, 2 rotate, 3 hand, 4 brush, 5 erase, 6/7 brush and eraser on a
// layer mask, 8 selection brush, 9 selection eraser, 10 move, 11 eyedropper,
// 12 bucket, 13 magic wand, 14–17 lasso and lasso fill plus/minus, 18/19
// rectangle selection plus/minus).
#pragma once

namespace paint {

// The cursor for a tool id under the current sub-modes (painting on the layer
// mask, the lasso mode, the subtract switch); 0, the default cursor, for a
// tool without one of its own.
int tool_cursor_id(int tool_id);

}  // namespace paint
