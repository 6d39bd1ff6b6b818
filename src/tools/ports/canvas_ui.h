// What tools and panels may ask of a view without knowing the view class: its
// overlay path (feedback drawn over the picture), the brush-size circle and a
// present of the whole window.
// The picture view answers these; the bodies here do nothing, so code handed
// no real view can call them safely.
// Filled in the program by PicView (view/pic_view.h).
#pragma once

namespace paint {

class SubPath;

class CCanvasUI {
public:
  virtual ~CCanvasUI() {}
  // Deletes the view's overlay path.
  virtual void clear_overlay_path() {}
  // Appends the sub path to the overlay path, created on demand; the view
  // takes the sub path over.
  virtual void add_overlay_sub_path(SubPath* /*sub_path*/) {}
  // Marks every screen tile for presenting and paints.
  virtual void present_all() {}
  // Shows a circle of the brush's diameter (canvas pixels) in the middle of
  // the view, or erases it when show is false.
  virtual void show_brush_circle(double /*size*/, bool /*show*/) {}
};

}  // namespace paint
