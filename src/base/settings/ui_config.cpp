/*
 * Looks up the look settings store on each call and reads values from it with a default.
 */
#include "base/settings/ui_config.h"

#include "base/services.h"

namespace paint {

c_ui_config* get_ui_config_file() {
  c_services* s = get_services();
  return s ? s->find<c_ui_config>() : nullptr;
}

int get_ui_config_int(const std::string& key, int def) {
  // The key's ending picks the range: "menu_font_size" gets 1 to 72, "menu_height" 0 to 400.
  return key.ends_with("_font_size") ? config_get_int_in(get_ui_config_file(), key, def, 1, kUiFontSizeMax)
              : config_get_int_in(get_ui_config_file(), key, def, 0, kUiSizeMax);
}

std::string get_ui_config_string(const std::string& key, const std::string& def) {
  return config_get_string(get_ui_config_file(), key, def);
}

}  // namespace paint
