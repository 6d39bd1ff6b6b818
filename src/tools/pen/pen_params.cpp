/*
 * Reads a parameter as an int, using the registry's bool getter for two ids.
 */
#include "tools/pen/pen_params.h"

#include "base/settings/param_registry.h"

namespace paint {

int pen_param(int id) {
  if (id == kParamTabletCoordinates || id == kParamTabletRect) return get_param_bool(id) ? 1 : 0;
  return get_param_int(id);
}

}  // namespace paint
