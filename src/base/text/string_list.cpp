/*
 * Owns a platform string list, fills it with pieces of split text, and sorts a folder's entries
 * into two such lists.
 */
#include "base/text/string_list.h"

#include "platform/core/files.h"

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
  if (start < text.size()) list_->Add(text.substr(start));
}

void list_folder(const std::string& pattern, c_string_list* folders, c_string_list* files) {
  WIN32_FIND_DATA data;
  HANDLE h = FindFirstFile(pattern, &data);
  // Nothing matched or the search failed: both lists stay as they were, and no handle needs
  // closing.
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = data.cFileName;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // With folders null a sub-folder is dropped here; it never falls through to files.
      if (folders && name != "." && name != "..") folders->add(name);
    } else if (files) {
      files->add(name);
    }
  } while (FindNextFile(h, &data));
  FindClose(h);
}

}  // namespace paint
