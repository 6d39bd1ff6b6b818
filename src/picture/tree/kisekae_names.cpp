/*
 * Splits layer names at the first mark, "@" for the plain groups and "|" for the random ones,
 * through two shared helpers that differ only in which side they return.
 */
#include "picture/tree/kisekae_names.h"

namespace paint {

namespace {

std::string before(const std::string& name, char mark) {
  const size_t at = name.find(mark);
  return at == std::string::npos ? name : name.substr(0, at);
}

// After the mark up to a blank or tab; npos when there is no mark.
std::string after(const std::string& name, char mark, bool& found) {
  const size_t at = name.find(mark);
  found = at != std::string::npos;
  if (!found) return "";
  // For "a@b c" the mark is at 1 and the blank at 3, so one character, "b", is taken.
  const size_t end = name.find_first_of(" \t", at + 1);
  return name.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

}  // namespace

std::string kisekae_item_name(const std::string& name) { return before(name, '@'); }

std::string kisekae_group_name(const std::string& name) {
  bool found;
  return after(name, '@', found);
}

std::string kisekae_random_item_name(const std::string& name) { return before(name, '|'); }

std::string kisekae_random_group_name(const std::string& name) {
  bool found;
  std::string group = after(name, '|', found);
  // The found flag tells "hat|", whose group is "hat", from a plain "hat", which has none.
  if (found && group.empty()) return before(name, '|');
  return group;
}

}  // namespace paint
