/*
 * Keeps lines in a vector and reports each change through one notification step, run after the
 * vector has its new contents. Loading a file passes through a memory stream, the legacy decoder,
 * the line splitter and then the wholesale assignment, so it notifies once. Saving joins the lines
 * again and writes them in one piece.
 */
#include "platform/core/string_list.h"

#include <cstring>

#include "platform/core/errors.h"
#include "platform/core/legacy_text.h"
#include "platform/core/streams.h"

namespace {

// Folds byte by byte: the bytes of non-ASCII UTF-8 characters lie outside A to Z and must match
// exactly.
bool same_ascii_nocase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

}  // namespace

void TStringList::check_index(int index) const {
  if (index < 0 || index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

void TStringList::Changed() {
  if (!OnChange) return;
  std::function<void()> copy = OnChange;
  copy();
}

int TStringList::Add(const std::string& s) {
  lines_.push_back(s);
  Changed();
  return Count() - 1;
}

void TStringList::Insert(int index, const std::string& s) {
  // Unlike check_index, this accepts index == Count(), which appends.
  if (index < 0 || index > Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  lines_.insert(lines_.begin() + index, s);
  Changed();
}

void TStringList::Delete(int index) {
  check_index(index);
  lines_.erase(lines_.begin() + index);
  Changed();
}

void TStringList::Clear() {
  if (lines_.empty()) return;
  lines_.clear();
  Changed();
}

const std::string& TStringList::Strings(int index) const {
  check_index(index);
  return lines_[size_t(index)];
}

void TStringList::SetStrings(int index, const std::string& s) {
  check_index(index);
  lines_[size_t(index)] = s;
  Changed();
}

int TStringList::IndexOf(const std::string& s) const {
  for (size_t i = 0; i < lines_.size(); ++i)
    if (same_ascii_nocase(lines_[i], s)) return int(i);
  return -1;
}

// A line that itself contains a break comes back from SetText as several lines.
std::string TStringList::Text() const {
  std::string out;
  for (const std::string& l : lines_) {
    out += l;
    out += "\r\n";
  }
  return out;
}

// "a\r\n\nb" gives "a", "" and "b": CR LF counts as one break, and the lone LF after it ends an
// empty line. The pieces are collected apart from lines_, so s may refer to a line of this very
// list.
void TStringList::SetText(const std::string& s) {
  std::vector<std::string> lines;
  size_t start = 0, i = 0, n = s.size();
  while (i < n) {
    char c = s[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(s.substr(start, i - start));
      i += (c == '\r' && i + 1 < n && s[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < n) lines.push_back(s.substr(start));
  Assign(lines);
}

void TStringList::Assign(const std::vector<std::string>& lines) {
  lines_ = lines;
  Changed();
}

void TStringList::LoadFromFile(const std::string& file_name) {
  TMemoryStream m;
  m.LoadFromFile(file_name);
  const char* p = static_cast<const char*>(m.Memory());
  // An empty file can leave the memory stream with no block at all, hence the null check.
  SetText(paint::decode_legacy_text(p ? std::string_view(p, size_t(m.Size())) : std::string_view()));
}

void TStringList::SaveToFile(const std::string& file_name) const {
  // Joined before the file is created, because creating it truncates the old contents.
  std::string text = Text();
  TFileStream f(file_name, fmCreate);
  f.WriteBuffer(text.data(), int(text.size()));
}
