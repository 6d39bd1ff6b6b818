// Text in memory: UTF-8 in a std::string.
//
// Comparisons are byte-wise. Case mapping and case-insensitive comparison fold
// ASCII letters only; multi-byte characters are left as they are. Because no byte
// of a multi-byte UTF-8 character is below 0x80, a scan for an ASCII separator
// never lands inside a character, and a valid UTF-8 needle never matches in the
// middle of one; only cuts at a byte count and walks per character need the
// character-length helpers below.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

using AnsiString = std::string;

// ASCII-only case mapping of a whole text.
AnsiString AnsiUpperCase(std::string_view s);
AnsiString AnsiLowerCase(std::string_view s);

// Case-insensitive comparison with ASCII folding: < 0, 0 or > 0; bytes compare
// unsigned after folding.
int AnsiCompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);

// 1-based position of the first occurrence of sub in s, 0 when absent (or when
// sub is empty).
int AnsiPos(std::string_view sub, std::string_view s);

namespace paint {

inline char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// A text from n raw bytes, embedded NULs kept; n < 0 (or a null p) gives "".
std::string text_of_bytes(const void* p, int n);

// Length in bytes of the UTF-8 character that starts at p, looking at no more
// than avail bytes. A malformed or truncated sequence counts as 1 byte, so a walk
// always advances; avail 0 gives 0.
int char_len(const char* p, std::size_t avail);
// The same for a NUL-terminated text (the terminator stops any sequence).
int char_len(const char* p);
// The start of the character after the one at p (p itself at the terminator).
const char* next_char(const char* p);

// The longest prefix of s of at most n bytes that ends on a character boundary.
std::string cut_bytes(std::string_view s, std::size_t n);

}  // namespace paint
