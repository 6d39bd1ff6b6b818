#include "brush/fill/status_puts.h"

#include "brush/ports/brush_env.h"

namespace paint {

c_status_puts::c_status_puts(const std::string& text) { brush_debug(text.c_str()); }

std::string magic_wand_status(int x, int y) {
  std::string text = "マジックワンド x=";
  text += std::to_string(x);
  text += " y=";
  text += std::to_string(y);
  return text;
}

std::string bucket_fill_status(int x, int y) {
  std::string text = "バケツ x=";
  text += std::to_string(x);
  text += " y=";
  text += std::to_string(y);
  return text;
}

}  // namespace paint
