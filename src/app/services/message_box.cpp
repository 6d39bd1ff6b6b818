/*
 * Shows the text under the edition's English title, with a c_modal_topmost held until the box has
 * closed.
 */
#include "app/services/message_box.h"

#include "base/edition.h"
#include "platform/gui/vcl/forms.h"
#include "sgui/modal_guard.h"
#include "sgui/sgui_host.h"

namespace paint {

bool message_box(const std::string& text, unsigned flags) {
  c_modal_topmost modal;
  return Application->MessageBox(text, edition().english_title, int(flags)) != 0;
}

}  // namespace paint
