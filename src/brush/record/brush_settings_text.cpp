/*
 * Turns brushes into settings text, and reads such text into a temporary custom brush before
 * applying it.
 */
#include "brush/record/brush_settings_text.h"

#include "brush/record/brush.h"
#include "brush/record/brush_config.h"

namespace paint {

std::string brush_to_text() {
  c_brush* brush = get_current_brush();
  return brush ? make_brush_text(*brush, false) : std::string();
}

std::string brush_to_clipboard_text(const c_brush& brush, bool shift_down) {
  return make_brush_text(brush, shift_down);
}

void brush_from_text(const std::string& text) {
  c_custom_brush read;
  read_brush_text(text, read);
  // The text is already parsed here; without a current brush the result is dropped.
  c_brush* brush = get_current_brush();
  if (!brush) return;
  brush->assign_from_custom(read);
  brush->name = read.name;
}

}  // namespace paint
