// The look settings ("config/ui.cfg") as a process-wide service: control
// heights, font sizes and font names that each control reads once when it is
// made, each with a default in code. The settings owner loads the file at
// start-up and adds the store to the services; controls made without it (tests,
// start-up) get the defaults.
#pragma once

#include <string>

#include "base/settings/config_file.h"

namespace paint {

class c_ui_config : public c_config_file {
public:
  using c_config_file::c_config_file;
};

// The look settings store, or null while there is none.
c_ui_config* get_ui_config_file();
// The key's value in the look settings, or def when the key or the store is
// missing (or the value is no number). Every number there sizes controls
// made by the dozen, each with a surface of its own, and the panels that fit
// their windows to them: a font size (a key ending in "_font_size") is held
// to 1 … 72 points, any other size to 0 … 400 pixels.
inline constexpr int kUiFontSizeMax = 72, kUiSizeMax = 400;
int get_ui_config_int(const std::string& key, int def);
std::string get_ui_config_string(const std::string& key, const std::string& def);

}  // namespace paint
