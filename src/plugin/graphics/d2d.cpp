/*
 * Makes the holder on first use; later calls return it and ignore record.
 */
#include "plugin/graphics/d2d.h"

namespace kvplus {

std::shared_ptr<D2d> get_d2d(std::shared_ptr<D2d>& slot, shared_graphics_factories* record) {
  if (!slot) {
    slot = std::make_shared<D2d>();
    slot->record = record;
  }
  return slot;
}

}  // namespace kvplus
