/*
 * Attaches one reusable slider to the canvas window and detaches it again, switching the view's
 * control_on_canvas flag alongside.
 */
#include "view/canvas/key_down_ctrls.h"

#include "platform/gui/vcl/controls.h"
#include "view/canvas/canvas_view.h"

namespace paint {

c_key_down_ctrls::c_key_down_ctrls() = default;

// Defined here because unique_ptr's deleter needs the complete TWinControl, which the header only
// forward-declares.
c_key_down_ctrls::~c_key_down_ctrls() = default;

void c_key_down_ctrls::show() {
  if (!view || !view->window()) return;
  if (!slider) slider = std::make_unique<TWinControl>(nullptr);
  slider->SetBounds(0, 0, 100, 20);
  slider->SetParent(view->window());
  view->control_on_canvas = true;
}

void c_key_down_ctrls::release() {
  if (slider) slider->SetParent(nullptr);
  if (view) view->control_on_canvas = false;
}

}  // namespace paint
