// The command line, as the program's entry received it (UTF-8).
#pragma once

#include <string>

using AnsiString = std::string;

// The arguments after the program name.
int ParamCount();
// ParamStr(0) is the program's path; 1 … ParamCount() the arguments; "" past them.
AnsiString ParamStr(int index);

namespace paint {

// Called by main; until then the arguments are read from /proc/self/cmdline.
void set_command_line(int argc, const char* const* argv);

}  // namespace paint
