/*
 * Looks the configuration up anew on each call; strings fall back to the caller's default while
 * none is found.
 */
#include "base/kvconfig.h"

#include "base/services.h"

namespace paint {

c_kvconfig* get_kvconfig() {
  c_services* services = get_services();
  return services ? services->find<c_kvconfig>() : nullptr;
}

std::string get_kvconfig_string(const std::string& key, const std::string& def) {
  c_kvconfig* config = get_kvconfig();
  return config ? config->get_string(key, def) : def;
}

}  // namespace paint
