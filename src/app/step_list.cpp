/*
 * Fills a string list from a config file when it exists, else from the defaults; the two are never
 * merged, and no range is applied.
 */
#include "app/step_list.h"

#include <string>

#include "platform/core/files.h"
#include "platform/core/paths.h"

namespace paint {

std::unique_ptr<c_string_list> load_step_list(const char* name, std::initializer_list<const char*> defaults) {
  auto list = std::make_unique<c_string_list>();
  const std::string path = get_kv_dir() + "/config/" + name;
  if (FileExists(path))
    list->load_from_file(path);
  else
    for (const char* s : defaults) list->add(s);
  return list;
}

}  // namespace paint
