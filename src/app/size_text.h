// Small text helpers of the application: picture sizes written as text, and
// file names without their extension.
#pragma once

#include <string>

namespace paint {

// Reads the first three runs of decimal digits as width, height and
// resolution ("1920 x 1080 x 350dpi"). True, with width and height stored and
// the resolution only when a third run exists, when the first two runs exist;
// false and nothing stored otherwise ("A4"). A run too long for a 32-bit
// number raises the conversion error.
bool parse_size_text(const std::string& text, int& width, int& height, int& resolution);

// The text up to its last "." (a "." inside a folder name counts too); the
// whole text when it has none.
std::string remove_file_ext(const std::string& text);

}  // namespace paint
