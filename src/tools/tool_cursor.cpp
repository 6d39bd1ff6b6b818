/*
 * Maps a tool id to a cursor number, reading the sub-mode globals on each call, so callers must
 * ask again after a mode changes.
 */
#include "tools/tool_cursor.h"

#include "picture/ports/mode_flags.h"
#include "tools/tool_data.h"

namespace paint {

int tool_cursor_id(int tool_id) {
  const bool on_mask = layer_mask_paint_mode();
  switch (tool_id) {
    case 1: return 3;
    case 2: return on_mask ? 6 : 4;
    case 3: return on_mask ? 7 : 5;
    case 4: return 10;
    case 5: return 8;
    case 6: return 9;
    case 7: return 13;
    case 8: return 12;
    case 9: case 38: return 1;
    case 10: return 2;
    case 11: return 11;
    case 13:
      // Lasso modes other than 2 share cursors 16 and 17 with tool 33.
      if (lasso_mode == 2) return subtract_mode ? 15 : 14;
      return subtract_mode ? 17 : 16;
    case 33: return subtract_mode ? 17 : 16;
    case 15: return subtract_mode ? 19 : 18;
    default: return 0;
  }
}

}  // namespace paint
