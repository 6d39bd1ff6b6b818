// The blend modes that blend plug-in libraries add: one record per function,
// built by the application when it loads its blend plug-in folder and kept
// among its services for the whole run (layers point at the records).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "raster/blend_func_data.h"

namespace paint {

class c_blend_funcs {
public:
  // The first record whose display name equals the text (exact, case-sensitive).
  c_blend_func_data* find_by_name(const std::string& name) const;

  std::vector<std::unique_ptr<c_blend_func_data>> records;  // in load order
};

// The plug-in mode of that display name; null without one or without the list.
c_blend_func_data* find_blend_func_by_name(const std::string& name);

}  // namespace paint
