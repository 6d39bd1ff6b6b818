// The title of a main document window, kept up to date by its idle handler.
//
// With a view: the picture's caption (with its folder), "  (", the current
// layer's name, ") - " and the edition's English title; without one the title
// alone. Then, while the active picture has a command object (a brush shape
// that takes several clicks), "  " + the shape's name + " " + its hint; then
// " " + the canvas's status text when it has one. An active ui mode's hint
// replaces all of it.
#pragma once

#include <string>

namespace paint {

struct c_main_title {
  std::string english_title;
  bool has_view = false;
  std::string picture_caption;
  std::string layer_name;  // empty without a current layer
  bool has_command = false;
  std::string shape_name, shape_hint;
  std::string status_text;
  bool has_ui_mode = false;
  std::string ui_mode_hint;
};

std::string compose_main_title(const c_main_title& t);

}  // namespace paint
