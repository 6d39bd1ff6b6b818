/*
 * Reads settings through the store found among the services, which is looked up afresh on each
 * call, so callers need no pointer of their own.
 */
#include "base/settings/kvconfig.h"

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

int get_kvconfig_int(const std::string& key, int def) {
  c_kvconfig* config = get_kvconfig();
  return config ? config->get_int(key, def) : def;
}

// The default travels as 1 or 0; a stored 2 or -1 reads as true.
bool get_kvconfig_bool(const std::string& key, bool def) { return get_kvconfig_int(key, def ? 1 : 0) != 0; }

}  // namespace paint
