/*
 * Owns a platform string list and fills it by cutting text at a separator.
 */
#include "base/string_list.h"

namespace paint {

c_string_list::c_string_list() : list_(new TStringList) {}

c_string_list::~c_string_list() = default;

void c_string_list::add_split(const std::string& text, char separator) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == separator) {
      list_->Add(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // With ',' "a,,b" adds "a", "" and "b"; "a," adds only "a".
  if (start < text.size()) list_->Add(text.substr(start));
}

}  // namespace paint
