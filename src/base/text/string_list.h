// The program's wrapper of a platform string list, with the helpers that split
// texts into lines and list folders.
#pragma once

#include <memory>
#include <string>

#include "platform/core/string_list.h"

namespace paint {

class c_string_list {
public:
  c_string_list();
  virtual ~c_string_list();
  c_string_list(const c_string_list&) = delete;
  c_string_list& operator=(const c_string_list&) = delete;

  TStringList* list() { return list_.get(); }
  const TStringList* list() const { return list_.get(); }

  void add(const std::string& line) { list_->Add(line); }
  // Line i; an index outside the list raises EListError.
  const std::string& get(int index) const { return list_->Strings(index); }
  int count() const { return list_->Count(); }
  // Index of the first line equal to text (ASCII case folded), or -1.
  int index_of(const std::string& text) const { return list_->IndexOf(text); }
  void clear() { list_->Clear(); }

  // All lines, each followed by CR LF.
  std::string get_text() const { return list_->Text(); }
  // Replaces the lines by those of the text file (CR LF, LF or CR); a file that
  // cannot be opened raises EFOpenError.
  void load_from_file(const std::string& path) { list_->LoadFromFile(path); }
  // Writes the lines, each followed by CR LF; raises EFCreateError on failure.
  void save_to_file(const std::string& path) const { list_->SaveToFile(path); }

  // Appends the pieces of text between separators: every separator ends a piece
  // (so two in a row add an empty one), and a final piece is added only when it
  // is not empty. In UTF-8 no byte of a multi-byte character is an ASCII
  // separator, so a plain byte scan never splits a character.
  void add_split(const std::string& text, char separator);

private:
  std::unique_ptr<TStringList> list_;
};

// Lists the entries matching pattern (a path whose last component may hold the
// wildcards "*" and "?"), every attribute included: names of sub-folders other
// than "." and ".." go to folders, all other names to files, each as a bare
// name in listing order. A list given as null is skipped.
void list_folder(const std::string& pattern, c_string_list* folders, c_string_list* files);

}  // namespace paint
