// The step lists the application keeps as text (zoom steps, brush sizes): one
// decimal number per line, ascending by convention, empty lines skipped, read
// from a file of the config folder when it exists. A line that is no number
// raises the conversion error when a look-up reaches it.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "base/text/string_list.h"
#include "platform/core/numtext.h"

namespace paint {

// The lines of "config/<name>" in the program folder when that file exists,
// else the given lines. A number of the file beyond lo … hi (the range of
// the control the steps lead to) becomes the nearer end, with a debug line.
std::unique_ptr<c_string_list> load_step_list(const char* name, std::initializer_list<const char*> defaults,
                                              double lo, double hi);

// The first value that takes(value) accepts, scanning from the last line to
// the first (backward) or from the first to the last; fallback when none is
// accepted or there is no list.
template <class Take>
double find_step(const c_string_list* list, bool backward, double fallback, Take takes) {
  if (!list) return fallback;
  const int n = list->count();
  for (int k = 0; k < n; ++k) {
    const std::string& line = list->get(backward ? n - 1 - k : k);
    if (line.empty()) continue;
    const double v = StrToFloat(line);
    if (takes(v)) return v;
  }
  return fallback;
}

}  // namespace paint
