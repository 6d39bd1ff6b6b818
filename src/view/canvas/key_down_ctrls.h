// The size slider pop-up: shown at the top left of the canvas window while the
// key bound to the brush tool command is held, taken off at the next key
// release. The slider itself is a plain placeholder control for now.
#pragma once

#include <memory>

class TWinControl;

namespace paint {

class CanvasView;

class c_key_down_ctrls {
public:
  c_key_down_ctrls();
  virtual ~c_key_down_ctrls();
  c_key_down_ctrls(const c_key_down_ctrls&) = delete;
  c_key_down_ctrls& operator=(const c_key_down_ctrls&) = delete;

  // Bounds (0, 0, 100, 20) on the view's window; the view's control-on-canvas
  // flag is set, which suspends the brush outline.
  void show();
  // Off the window; the flag cleared.
  virtual void release();

  std::unique_ptr<TWinControl> slider;  // made on the first show
  CanvasView* view = nullptr;            // the owning view
};

}  // namespace paint
