#include "app/size_text.h"

#include "platform/core/numtext.h"

namespace paint {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The next run of digits at or after pos; empty when there is none.
std::string next_digit_run(const std::string& text, size_t& pos) {
  while (pos < text.size() && !is_digit(text[pos])) ++pos;
  const size_t start = pos;
  while (pos < text.size() && is_digit(text[pos])) ++pos;
  return text.substr(start, pos - start);
}

}  // namespace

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

std::string remove_file_ext(const std::string& text) {
  const size_t dot = text.rfind('.');
  return dot == std::string::npos ? text : text.substr(0, dot);
}

}  // namespace paint
