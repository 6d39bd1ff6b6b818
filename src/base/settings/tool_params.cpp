/*
 * Keeps numbered tool parameters in the main settings store, which each call looks up afresh
 * through the services.
 */
#include "base/settings/tool_params.h"

#include "base/services.h"

namespace paint {

c_config_file* get_config_file() {
  c_services* s = get_services();
  return s ? s->find<c_main_config>() : nullptr;
}

std::string tool_param_key(int number) {
  std::string key = "n";
  key += std::to_string(number);
  return key;
}

std::string get_tool_param_text(int number, const std::string& def) {
  return config_get_string(get_config_file(), tool_param_key(number), def);
}

c_config_file::Item* find_tool_param(int number) {
  c_config_file* c = get_config_file();
  // The store may be absent, so it is tested before its member find is called; both failures give
  // null.
  return c ? c->find(tool_param_key(number)) : nullptr;
}

void set_tool_param_text(int number, const std::string& text) {
  config_set_string(get_config_file(), tool_param_key(number), text);
}

}  // namespace paint
