// The binary settings file ("kvconfig.cfgb") as a process-wide service. The
// settings owner loads it at start-up and adds it to the services (tests add
// their own); readers ask by key and get the default while there is none.
#pragma once

#include <string>

#include "base/settings/config_file.h"

namespace paint {

class c_kvconfig : public c_config_file {
public:
  using c_config_file::c_config_file;
};

// The binary settings store, or null while there is none.
c_kvconfig* get_kvconfig();
// The key's text in the binary settings file, or def.
std::string get_kvconfig_string(const std::string& key, const std::string& def);
// The key's integer, or def (also for a value that is no number).
int get_kvconfig_int(const std::string& key, int def);
// Whether the key's integer is not 0; a missing key counts as def.
bool get_kvconfig_bool(const std::string& key, bool def);

}  // namespace paint
