// Numbers as text and small text operations, on UTF-8 text.
//
// The conversions follow the exact rules of platform/core/numtext.h (the same
// in every locale); invalid text raises EConvertError to the caller.
#pragma once

#include <string>
#include <string_view>

namespace paint {

std::string int_to_text(int n);
// The same, for colour components.
std::string color_value_to_text(int n);
// 15 significant digits, ".", exponent form only for very large or small values.
std::string double_to_text(double d);
int text_to_int(std::string_view text);
double text_to_double(std::string_view text);

// Whether part occurs in text (a valid UTF-8 part never matches inside a
// character). An empty part does not occur.
bool text_contains(std::string_view text, std::string_view part);
// ASCII letters only; other characters stay as they are. File extensions are
// compared after to_lower.
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);
// The last byte, 0 for the empty text.
char last_char(std::string_view text);
// text with c appended unless its last byte already is c.
std::string add_trailing_char(std::string_view text, char c);

// Reads the first three runs of decimal digits as width, height and
// resolution ("1920 x 1080 x 350dpi"). True, with width and height stored and
// the resolution only when a third run exists, when the first two runs exist;
// false and nothing stored otherwise ("A4"). A run too long for a 32-bit
// number raises the conversion error.
bool parse_size_text(const std::string& text, int& width, int& height, int& resolution);

}  // namespace paint
