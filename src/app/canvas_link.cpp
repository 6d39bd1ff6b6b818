/*
 * Looks the services up on every call, so a link added later takes effect.
 */
#include "app/canvas_link.h"

#include "base/services.h"

namespace paint {

c_canvas_link& canvas_link() {
  static c_canvas_link none;
  c_services* s = get_services();
  c_canvas_link* link = s ? s->find<c_canvas_link>() : nullptr;
  return link ? *link : none;
}

}  // namespace paint
