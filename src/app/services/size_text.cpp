/*
 * Cuts text at its last dot: "a.b.png" gives "a.b", and ".png" gives an empty string.
 */
#include "app/services/size_text.h"

namespace paint {

std::string remove_file_ext(const std::string& text) {
  const size_t dot = text.rfind('.');
  return dot == std::string::npos ? text : text.substr(0, dot);
}

}  // namespace paint
