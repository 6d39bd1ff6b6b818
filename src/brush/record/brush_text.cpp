/*
 * Keeps the letter brush's lines and font in file-level state shared by the getters and setters.
 * Choosing an entry replaces the lines first, then sets the current brush's type if there is a
 * manager.
 */
#include "brush/record/brush_text.h"

#include <memory>

#include "brush/record/brush_mgr.h"

namespace paint {

namespace {
std::unique_ptr<std::vector<std::string>> brush_text_lines;
c_brush_text_font brush_text_font;

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // Takes "\r\n" as one break, not two.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') i++;
    } else {
      line += c;
    }
  }
  // A final break adds no empty line: "a\n" gives one line, an empty text none.
  if (!line.empty()) lines.push_back(line);
  return lines;
}
}  // namespace

const std::vector<std::string>* get_brush_text_lines() { return brush_text_lines.get(); }

void set_brush_text_lines(std::vector<std::string> lines) {
  // Frees the old vector, so pointers from get_brush_text_lines() end here.
  brush_text_lines = std::make_unique<std::vector<std::string>>(std::move(lines));
}

void choose_brush_text(const std::string& text) {
  set_brush_text_lines(split_lines(text));
  if (c_brush_mgr* mgr = get_brush_mgr()) mgr->set_param(mgr->current_brush(), bp::type, text.empty() ? 1 : 4);
}

const c_brush_text_font& get_brush_text_font() { return brush_text_font; }

void set_brush_text_font(const c_brush_text_font& font) { brush_text_font = font; }

}  // namespace paint
