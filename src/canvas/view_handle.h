// The view handle: every picture open in a main window is shown through one.
// It owns the canvas window and the canvas view drawn into it.
//
// Made in this order: the window (owned by the application's owner component),
// placed in a page of a main window by the UI manager; the canvas view on the
// window, its canvas and the picture, bound to the window; then one Resized so
// the view learns its client size. Torn down the other way: the window leaves
// its parent first (no message reaches a view being deleted), then the view,
// then the tablet the view made, then the window.
#pragma once

#include <cstdint>
#include <memory>

namespace paint {

class CanvasView;
class CPicture;
class PicView;
class TCUI;

class c_view {
public:
  // Without a window (no_window set) there is no canvas view either, and
  // every query answers 0, false or null.
  c_view(CPicture* picture, bool no_window);
  virtual ~c_view();
  c_view(const c_view&) = delete;
  c_view& operator=(const c_view&) = delete;

  // Radians; 0 without a canvas view.
  double get_angle() const;
  // The horizontal mirror flag; false without a canvas view.
  bool get_mirror() const;
  CanvasView* get_canvas_view() const { return canvas_view; }
  CPicture* get_pic() const { return picture; }
  TCUI* get_window() const { return window; }
  // The window's cursor and the cursor of the main window showing it.
  void set_cursor(int cursor);
  // The canvas view's idle step, then its mirrored companion follows it.
  void idle(int* budget, bool* done);

  CanvasView* canvas_view = nullptr;  // owned
  CPicture* picture = nullptr;        // not owned
  TCUI* window = nullptr;             // owned
  int32_t serial = 0;                 // the UI manager's view number
};

// The canvas view of a handle, or null (for a null handle too).
CanvasView* get_canvas_view(c_view* view);

}  // namespace paint
