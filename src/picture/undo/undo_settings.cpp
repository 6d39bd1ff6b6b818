/*
 * Registers the undo settings and the paging store as application services, and answers queries
 * about them with defaults when no settings service exists.
 */
#include "picture/undo/undo_settings.h"

#include <memory>

#include "base/services.h"
#include "base/settings/param_registry.h"
#include "picture/undo/temp_files.h"
#include "raster/tiles/services.h"

namespace paint {

c_undo_settings* add_undo_settings(c_services& services) {
  // Returning the existing object keeps a limit that was already applied; a second one would start
  // again at 10.
  if (c_undo_settings* there = services.find<c_undo_settings>()) return there;
  return services.add(std::make_unique<c_undo_settings>());
}

void add_undo_services(c_services& services) {
  add_undo_settings(services);
  services.add(std::make_unique<c_temp_files>(services.find<TileMgr>(), services.find<ScTileMgr>()));
}

c_undo_settings* get_undo_settings() {
  c_services* services = get_services();
  return services ? services->find<c_undo_settings>() : nullptr;
}

int get_undo_limit() {
  c_undo_settings* settings = get_undo_settings();
  // Without settings, a temporary default object supplies the limit, so the number 10 stands in
  // one place only.
  return settings ? settings->undo_limit : c_undo_settings().undo_limit;
}

bool undo_compress_enabled() { return get_param_bool(undo_compress_param); }

}  // namespace paint
