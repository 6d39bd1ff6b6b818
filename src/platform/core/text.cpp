/*
 * Folds, compares, searches and cuts byte strings held as UTF-8. Comparison folds one byte at a
 * time through the ASCII helpers, so it needs no character decoding. The cutting and stepping
 * functions rest on the bounded char_len, which reports the length of a well-formed sequence and
 * falls back to 1 for bad bytes.
 */
#include "platform/core/text.h"

#include <cstring>

AnsiString AnsiUpperCase(std::string_view s) {
  AnsiString r(s);
  for (char& c : r) c = paint::ascii_upper(c);
  return r;
}

AnsiString AnsiLowerCase(std::string_view s) {
  AnsiString r(s);
  for (char& c : r) c = paint::ascii_lower(c);
  return r;
}

int AnsiCompareText(std::string_view a, std::string_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(paint::ascii_lower(a[i]));
    unsigned char y = static_cast<unsigned char>(paint::ascii_lower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // The common prefix is equal here, so the shorter text sorts first: "ab" comes before "ABC".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && AnsiCompareText(a, b) == 0;
}

int AnsiPos(std::string_view sub, std::string_view s) {
  if (sub.empty()) return 0;
  std::size_t i = s.find(sub);
  return i == std::string_view::npos ? 0 : static_cast<int>(i) + 1;
}

namespace paint {

std::string text_of_bytes(const void* p, int n) {
  if (n <= 0 || p == nullptr) return std::string();
  return std::string(static_cast<const char*>(p), static_cast<std::size_t>(n));
}

int char_len(const char* p, std::size_t avail) {
  if (avail == 0) return 0;
  unsigned char c = static_cast<unsigned char>(p[0]);
  int len;
  unsigned min_second = 0x80, max_second = 0xBF;  // ranges that exclude overlongs and surrogates
  if (c < 0x80) return 1;
  // C0 and C1 could only begin overlong forms of ASCII, so they count as single bytes, like a
  // stray continuation byte.
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) min_second = 0xA0;
    if (c == 0xED) max_second = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) min_second = 0x90;
    // F4 8F is the highest valid start; a larger second byte would pass U+10FFFF.
    if (c == 0xF4) max_second = 0x8F;
  } else {
    return 1;
  }
  if (avail < static_cast<std::size_t>(len)) return 1;
  unsigned char c1 = static_cast<unsigned char>(p[1]);
  if (c1 < min_second || c1 > max_second) return 1;
  for (int i = 2; i < len; ++i) {
    unsigned char ci = static_cast<unsigned char>(p[i]);
    if (ci < 0x80 || ci > 0xBF) return 1;
  }
  return len;
}

int char_len(const char* p) {
  if (*p == '\0') return 0;
  // A continuation byte is never NUL, so looking at up to 4 bytes stops at the
  // terminator by itself; strnlen keeps the read inside the text.
  return char_len(p, strnlen(p, 4));
}

const char* next_char(const char* p) { return p + char_len(p); }

std::string cut_bytes(std::string_view s, std::size_t n) {
  if (s.size() <= n) return std::string(s);
  std::size_t i = 0;
  while (i < n) {
    std::size_t k = static_cast<std::size_t>(char_len(s.data() + i, s.size() - i));
    // A character that straddles the limit is left out whole: for "a" plus a two-byte character
    // and n = 2, i is 1 and 1 + 2 > 2, so only "a" is returned.
    if (i + k > n) break;
    i += k;
  }
  return std::string(s.substr(0, i));
}

}  // namespace paint
