/*
 * Thin wrappers over the platform's number and text routines, with two helpers for a text's last
 * byte.
 */
#include "base/text_helpers.h"

#include "platform/core/numtext.h"
#include "platform/core/text.h"

namespace paint {

std::string int_to_text(int n) { return IntToStr(n); }
std::string color_value_to_text(int n) { return IntToStr(n); }
std::string double_to_text(double d) { return FloatToStr(d); }
int text_to_int(std::string_view text) { return StrToInt(text); }
double text_to_double(std::string_view text) { return StrToFloat(text); }

bool text_contains(std::string_view text, std::string_view part) {
  // Positions count from 1, so a match at the very start gives 1 and 0 means none.
  return AnsiPos(part, text) > 0;
}

std::string to_upper(std::string_view text) { return AnsiUpperCase(text); }
std::string to_lower(std::string_view text) { return AnsiLowerCase(text); }

char last_char(std::string_view text) { return text.empty() ? '\0' : text.back(); }

std::string add_trailing_char(std::string_view text, char c) {
  std::string r(text);
  // An empty text also gets c, and testing for it first keeps back() off an empty string.
  if (r.empty() || r.back() != c) r.push_back(c);
  return r;
}

}  // namespace paint
