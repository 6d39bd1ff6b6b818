// The holder of the graphics factories that plug-ins share through the
// program's record. Our drawing backend needs no factories, so the record
// stays null and the holder only remembers the record it was made over.
#pragma once

#include <cstdint>
#include <memory>

#include "plugin_host/plugin_interface.h"

namespace kvplus {

struct D2d {
  uint8_t created_here = 0;  // set when this plug-in filled the record
  shared_graphics_factories* record = nullptr;
};

// The holder in slot, made over record when the slot is empty.
std::shared_ptr<D2d> get_d2d(std::shared_ptr<D2d>& slot, shared_graphics_factories* record);

}  // namespace kvplus
