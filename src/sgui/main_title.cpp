/*
 * Builds a window title from state gathered beforehand: a mode's hint wins outright, otherwise the
 * optional parts are appended in order.
 */
#include "sgui/main_title.h"

namespace paint {

std::string compose_main_title(const c_main_title& t) {
  if (t.has_ui_mode) return t.ui_mode_hint;
  std::string title =
      t.has_view ? t.picture_caption + "  (" + t.layer_name + ") - " + t.english_title : t.english_title;
  if (t.has_command) title += "  " + t.shape_name + " " + t.shape_hint;
  if (!t.status_text.empty()) title += " " + t.status_text;
  return title;
}

}  // namespace paint
