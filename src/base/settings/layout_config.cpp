/*
 * Looks the layout store up among the services on each call.
 */
#include "base/settings/layout_config.h"

#include "base/services.h"

namespace paint {

c_layout_config* get_layout_config_file() {
  c_services* s = get_services();
  return s ? s->find<c_layout_config>() : nullptr;
}

}  // namespace paint
