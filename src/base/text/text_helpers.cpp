/*
 * Thin wrappers over the platform's number and text routines, plus a parser that picks sizes out
 * of free text by scanning for digit runs.
 */
#include "base/text/text_helpers.h"

#include "platform/core/numtext.h"
#include "platform/core/text.h"

namespace paint {

std::string int_to_text(int n) { return IntToStr(n); }
std::string color_value_to_text(int n) { return IntToStr(n); }
std::string double_to_text(double d) { return FloatToStr(d); }
int text_to_int(std::string_view text) { return StrToInt(text); }
double text_to_double(std::string_view text) { return StrToFloat(text); }

bool text_contains(std::string_view text, std::string_view part) {
  // AnsiPos counts from 1 and gives 0 when part is absent.
  return AnsiPos(part, text) > 0;
}

std::string to_upper(std::string_view text) { return AnsiUpperCase(text); }
std::string to_lower(std::string_view text) { return AnsiLowerCase(text); }

char last_char(std::string_view text) { return text.empty() ? '\0' : text.back(); }

std::string add_trailing_char(std::string_view text, char c) {
  std::string r(text);
  // The empty test comes first because back() on an empty string is undefined; empty text becomes
  // just c.
  if (r.empty() || r.back() != c) r.push_back(c);
  return r;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The next run of digits at or after pos; empty when there is none.
std::string next_digit_run(const std::string& text, size_t& pos) {
  while (pos < text.size() && !is_digit(text[pos])) ++pos;
  const size_t start = pos;
  while (pos < text.size() && is_digit(text[pos])) ++pos;
  // At the end of the text this is an empty string, and pos stays there, so further calls are
  // empty too.
  return text.substr(start, pos - start);
}

}  // namespace

// "1920 x 1080 x 350dpi" gives runs 1920, 1080 and 350; "A4" gives only "4", so h is empty and it
// fails. Signs and points merely separate runs: "10.5" reads as 10 and 5.
bool parse_size_text(const std::string& text, int& width, int& height, int& resolution) {
  size_t pos = 0;
  const std::string w = next_digit_run(text, pos);
  const std::string h = next_digit_run(text, pos);
  const std::string r = next_digit_run(text, pos);
  if (w.empty() || h.empty()) return false;
  // Converted before anything is stored, so a failed conversion stores nothing.
  const int wv = StrToInt(w), hv = StrToInt(h);
  const int rv = r.empty() ? resolution : StrToInt(r);
  width = wv;
  height = hv;
  resolution = rv;
  return true;
}

}  // namespace paint
