// The main settings file as a process-wide service, and the numeric tool and
// brush parameters kept in it under the letter "n" and the parameter number
// (parameter 30600 is the key "n30600").
#pragma once

#include <string>

#include "base/settings/config_file.h"

namespace paint {

// The main settings store; the application adds one to its services at start-up
// (tests add one to theirs).
class c_main_config : public c_config_file {
public:
  using c_config_file::c_config_file;
};

// The main settings store, or null while there is none.
c_config_file* get_config_file();

// The key of a tool parameter: "n" and the number in decimal.
std::string tool_param_key(int number);
// The parameter's text, or def when it (or the main settings store) is absent.
std::string get_tool_param_text(int number, const std::string& def);
// The parameter's entry, or null.
c_config_file::Item* find_tool_param(int number);
// Stores the text; nothing happens without a main settings store.
void set_tool_param_text(int number, const std::string& text);

}  // namespace paint
