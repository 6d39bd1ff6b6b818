// The screen cursors the tools and views select by number (1 to 19), loaded
// from "cursor/<name>.cur" in the program folder and registered in the screen's
// cursor table. The four lasso cursors fall back to the program's own drawn
// cursors ("<name>_cursor") when their files are missing; any other missing
// file leaves its number without a cursor of its own.
#pragma once

namespace paint {

struct c_cursor_entry {
  int number;
  const char* name;
  bool has_resource;  // falls back to the resource "<name>_cursor"
};

// In loading order: 1 to 11, 13, 12, 18, 19, then 14 to 17.
extern const c_cursor_entry tool_cursors[19];

// Registers every cursor of the table that could be loaded.
void load_cursors();

}  // namespace paint
