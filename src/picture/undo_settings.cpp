/*
 * Looks up the undo limit and the packing switch anew on each call, so nothing is cached here.
 */
#include "picture/undo_settings.h"

#include "base/config_file.h"
#include "base/services.h"
#include "base/tool_params.h"

namespace paint {

c_undo_settings* get_undo_settings() {
  c_services* services = get_services();
  return services ? services->find<c_undo_settings>() : nullptr;
}

int get_undo_limit() {
  c_undo_settings* settings = get_undo_settings();
  return settings ? settings->undo_limit : c_undo_settings().undo_limit;
}

bool undo_compress_enabled() {
  // Any nonzero value counts as on, and the default passed is 1.
  return config_get_int(get_config_file(), tool_param_key(undo_compress_param), 1) != 0;
}

}  // namespace paint
