/*
 * Loads a list of numbers, kept as text, from a config file or from given defaults, and holds the
 * file's numbers to a range.
 */
#include "app/services/step_list.h"

#include <string>

#include "platform/core/debug.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"

namespace paint {

std::unique_ptr<c_string_list> load_step_list(const char* name, std::initializer_list<const char*> defaults,
                                              double lo, double hi) {
  auto list = std::make_unique<c_string_list>();
  const std::string path = get_kv_dir() + "/config/" + name;
  if (!FileExists(path)) {
    // These return before the range check, so callers must pass defaults already within lo and hi.
    for (const char* s : defaults) list->add(s);
    return list;
  }
  list->load_from_file(path);
  for (int i = 0; i < list->count(); ++i) {
    double v = 0;
    // Text that does not parse is left in place. With a range of 1 to 100, 250 is rewritten as 100
    // and 0.5 as 1.
    if (!TryStrToFloat(list->get(i), v) || (v >= lo && v <= hi)) continue;
    const std::string held = FloatToStr(v < lo ? lo : hi);
    dputs(std::string(name) + ": " + list->get(i) + " held to " + held);
    list->list()->SetStrings(i, held);
  }
  return list;
}

}  // namespace paint
