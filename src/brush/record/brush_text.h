// What the brush text panel sets for the letter brush: the lines of text it draws
// in turn and the font it draws them with. Nothing exists until the panel first
// sets it.
#pragma once

#include <string>
#include <vector>

namespace paint {

struct c_brush_text_font {
  std::string face;
  bool bold = false;
  bool italic = false;
};

// The lines of the brush text panel, null until the panel first sets them.
const std::vector<std::string>* get_brush_text_lines();
// Sets the lines from the panel's text box.
void set_brush_text_lines(std::vector<std::string> lines);
// Sets the lines from a chosen brush-text entry (its text split at line breaks)
// and makes the current brush a letter brush (type 4) for a non-empty text, a
// normal one (type 1) for an empty text.
void choose_brush_text(const std::string& text);

const c_brush_text_font& get_brush_text_font();
void set_brush_text_font(const c_brush_text_font& font);

}  // namespace paint
