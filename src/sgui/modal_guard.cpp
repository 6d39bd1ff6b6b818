/*
 * Both ends look up the host afresh, and without one the call is skipped.
 */
#include "sgui/modal_guard.h"

#include "sgui/sgui_host.h"

namespace paint {

c_modal_topmost::c_modal_topmost() {
  if (c_sgui_host* h = get_sgui_host()) h->on_modal(false);
}

c_modal_topmost::~c_modal_topmost() {
  if (c_sgui_host* h = get_sgui_host()) h->on_modal(true);
}

}  // namespace paint
