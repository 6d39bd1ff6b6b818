/*
 * Looks the command host up among the services at each call.
 */
#include "app/ports/command_host.h"

#include "base/services.h"

namespace paint {

c_command_host* get_command_host() {
  c_services* s = get_services();
  return s ? s->find<c_command_host>() : nullptr;
}

}  // namespace paint
