/*
 * Builds the escaped copy in one pass, so the ampersands it inserts are never escaped again.
 */
#include "base/text/html_text.h"

namespace paint {

std::string html_escape(std::string_view text) {
  std::string out;
  // A lower bound: "<" alone grows to four bytes.
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace paint
