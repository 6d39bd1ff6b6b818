// A list of text lines, as the settings store, brush manager and file listings
// use it, and as the class library's controls hold their lines and items.
// Texts are UTF-8 byte strings; comparisons fold ASCII letters only.
#pragma once

#include <functional>
#include <string>
#include <vector>

class TStringList {
public:
  int Count() const { return int(lines_.size()); }
  int Add(const std::string& s);
  void Insert(int index, const std::string& s);
  void Delete(int index);
  // Tells of a change only when there were lines.
  void Clear();

  // Line i; an index outside the list raises EListError "List index out of bounds (i)".
  const std::string& Strings(int index) const;
  void SetStrings(int index, const std::string& s);
  const std::string& operator[](int index) const { return Strings(index); }

  // The first line equal to s ignoring ASCII case, or -1.
  int IndexOf(const std::string& s) const;

  // Every line followed by CR LF.
  std::string Text() const;
  // Replaces the lines by the pieces of s split at CR LF, LF or CR; a final line
  // break adds no empty line.
  void SetText(const std::string& s);

  void Assign(const std::vector<std::string>& lines);
  const std::vector<std::string>& Lines() const { return lines_; }

  // Reads the file (legacy text decoded to UTF-8) and splits it like SetText;
  // a file that cannot be opened raises EFOpenError.
  void LoadFromFile(const std::string& file_name);
  // Writes every line followed by CR LF, creating or truncating the file.
  void SaveToFile(const std::string& file_name) const;

  // Called after every change of the lines (once per call that changes
  // them), through a copy, so a handler may clear or replace it.
  std::function<void()> OnChange;

private:
  void check_index(int index) const;
  void Changed();

  std::vector<std::string> lines_;
};

// The class library's name for the list a control holds (a memo's lines, a
// combo box's items): the same list.
using TStrings = TStringList;
