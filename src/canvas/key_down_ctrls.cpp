/*
 * Lets the user change the brush size with a slider laid over the canvas. One slider is built
 * without a parent and reused: show attaches it to the view's window, release detaches it. Its
 * changes act on whichever brush and canvas view are current at that moment, not on the stored
 * view.
 */
#include "canvas/key_down_ctrls.h"

#include <algorithm>

#include "brush/record/brush.h"
#include "brush/brush_settings.h"
#include "platform/gui/vcl/controls.h"
#include "sgui/widgets/slider2.h"
#include "canvas/canvas_host.h"
#include "canvas/canvas_view.h"

namespace paint {

c_key_down_ctrls::c_key_down_ctrls() {
  slider = std::make_unique<sgui::TKVSlider2>(nullptr);
  slider->SetCaption("サイズ");
  // The lower bound of 1.0 keeps the range from turning upside down.
  slider->SetRange(1, std::max(1.0, get_max_brush_size()));
  if (c_brush* brush = get_current_brush()) slider->SetValue(brush->size);
  sgui::TKVSlider2* s = slider.get();
  // Hooked up after the starting value is set, so building the slider does not write a size back
  // to the brush.
  slider->OnChange = [s](TObject*) { key_down_ctrls_on_change(s); };
}

c_key_down_ctrls::~c_key_down_ctrls() {
  slider->SetParent(nullptr);
}

void c_key_down_ctrls::show() {
  if (!view || !view->window()) return;
  slider->SetBounds(0, 0, 100, 20);
  slider->SetParent(view->window());
  view->control_on_canvas = true;
}

void c_key_down_ctrls::release() {
  slider->SetParent(nullptr);
  if (view) view->control_on_canvas = false;
}

void key_down_ctrls_on_change(sgui::TKVSlider2* slider) {
  if (!slider) return;
  c_brush* brush = get_current_brush();
  if (!brush) return;
  // The circle below uses brush->size, read after this call, so it shows the size the brush really
  // holds.
  brush->set_size(slider->GetValue(), true);
  c_canvas_host* host = get_canvas_host();
  if (CanvasView* view = host ? host->active_canvas_view() : nullptr)
    view->show_brush_circle(brush->size, slider->dragging);
}

}  // namespace paint
