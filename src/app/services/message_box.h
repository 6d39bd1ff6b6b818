// A message box of the application: the program's title as its caption.
#pragma once

#include <string>

namespace paint {

// True when the box returned a non-zero result.
bool message_box(const std::string& text, unsigned flags);

}  // namespace paint
