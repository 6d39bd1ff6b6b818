// Small text helpers of the application: picture sizes written as text
// (parse_size_text, which the start page below the application reads too, lives
// with the base text helpers), and file names without their extension.
#pragma once

#include <string>

#include "base/text/text_helpers.h"

namespace paint {

// The text up to its last "." (a "." inside a folder name counts too); the
// whole text when it has none.
std::string remove_file_ext(const std::string& text);

}  // namespace paint
