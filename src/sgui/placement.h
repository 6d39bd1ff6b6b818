// A window's position and size under four keys of a settings store: prefix +
// each suffix, in the order left, top, width, height. Reading uses the window's
// current values as the defaults, so a missing key keeps that part.
#pragma once

#include <string>

class TControl;

namespace paint {
class c_config_file;
}

namespace sgui {

void load_placement(const paint::c_config_file& store, TControl* window, const std::string& prefix,
                    const char* left, const char* top, const char* width, const char* height);
void save_placement(paint::c_config_file& store, TControl* window, const std::string& prefix, const char* left,
                    const char* top, const char* width, const char* height);

}  // namespace sgui
