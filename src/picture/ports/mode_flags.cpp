/*
 * Looks the flags up among the services on every call, so both queries answer false until flags
 * are added and follow later changes.
 */
#include "picture/ports/mode_flags.h"

#include "base/services.h"

namespace paint {

c_mode_flags* get_mode_flags() {
  c_services* services = get_services();
  return services ? services->find<c_mode_flags>() : nullptr;
}

bool ui_language_english() {
  c_mode_flags* flags = get_mode_flags();
  return flags && flags->ui_language_english;
}

bool layer_mask_paint_mode() {
  c_mode_flags* flags = get_mode_flags();
  return flags && flags->layer_mask_paint_mode;
}

}  // namespace paint
