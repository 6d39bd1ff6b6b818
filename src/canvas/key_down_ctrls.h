// The size slider pop-up: shown at the top left of the canvas window while the
// key bound to the brush tool command is held, taken off at the next key
// release. Moving it sets the current brush's size, with the brush circle
// shown on the active view while the knob is dragged.
#pragma once

#include <memory>

namespace sgui {
class TKVSlider2;
}

namespace paint {

class CanvasView;

class c_key_down_ctrls {
public:
  // The slider captioned "サイズ", ranging from 1 to the largest brush size,
  // at the current brush's size when there is one.
  c_key_down_ctrls();
  virtual ~c_key_down_ctrls();
  c_key_down_ctrls(const c_key_down_ctrls&) = delete;
  c_key_down_ctrls& operator=(const c_key_down_ctrls&) = delete;

  // Bounds (0, 0, 100, 20) on the view's window; the view's control-on-canvas
  // flag is set, which suspends the brush outline.
  void show();
  // Off the window; the flag cleared.
  virtual void release();

  std::unique_ptr<sgui::TKVSlider2> slider;
  CanvasView* view = nullptr;  // the owning view
};

// The slider's change: while there is a current brush, the brush takes the slider's value as its size (with
// notification) and the active view shows the brush circle while the slider
// is dragged, hides it at any other change.
void key_down_ctrls_on_change(sgui::TKVSlider2* slider);

}  // namespace paint
