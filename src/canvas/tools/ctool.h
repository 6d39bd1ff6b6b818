// The tool objects: thin adapters that carry the pointer events of one gesture
// to the tool set's routines. The canvas view makes one of them current at a
// press (binding it to the tool set, the view and the window's canvas); drag
// and release then go to it until the next press clears it.
//
// Coordinates are window pixels of the canvas window; extra is the third value
// the view passes with the event, forwarded untouched.
#pragma once

#include <cstdint>

class TCanvas;

namespace paint {

class CanvasView;
class c_ctools;

class c_ctool {
public:
  virtual ~c_ctool() = default;
  virtual void press(int /*x*/, int /*y*/, int /*extra*/) {}
  virtual void drag(int /*x*/, int /*y*/, int /*extra*/) {}
  virtual void release(int /*x*/, int /*y*/, int /*extra*/) {}
  virtual void hover(int /*x*/, int /*y*/, int /*extra*/) {}
  // Ends whatever the tool left half done (the application calls it before
  // operations that must not meet unfinished input).
  virtual void finish() {}

  // Set every time the view makes the object current; null before.
  TCanvas* canvas = nullptr;
  CanvasView* view = nullptr;
  c_ctools* owner = nullptr;
};

class c_freehand_tool : public c_ctool {
public:
  void press(int x, int y, int extra) override;
  void drag(int x, int y, int extra) override;
  void release(int x, int y, int extra) override;
};

class c_vec_freehand_tool : public c_ctool {
public:
  void press(int x, int y, int extra) override;
  void drag(int x, int y, int extra) override;
  void release(int x, int y, int extra) override;
};

class c_vec_trace_tool : public c_ctool {
public:
  void press(int x, int y, int extra) override;
  void drag(int x, int y, int extra) override;
  // Only clears the trace's drag-active flag.
  void release(int x, int y, int extra) override;
};

class c_vec_brush_move : public c_ctool {
public:
  void press(int x, int y, int extra) override;
  void drag(int x, int y, int extra) override;
  void release(int x, int y, int extra) override;
  int32_t mode = 0;  // 0 chosen with Shift, 1 with Ctrl; the view writes it
};

class c_poly_tool : public c_ctool {
public:
  void press(int x, int y, int extra) override;
  void drag(int x, int y, int extra) override;
  void release(int x, int y, int extra) override;
  void finish() override;  // commits the pending curve command
};

class c_curve_tool : public c_ctool {
public:
  void press(int x, int y, int extra) override;
  void drag(int x, int y, int extra) override;
  void release(int x, int y, int extra) override;
  void finish() override;  // commits the pending curve command
};

// Built by clicks alone: drag and release do nothing.
class c_vec_curve_tool : public c_ctool {
public:
  void press(int x, int y, int extra) override;
};

// The rectangle and ellipse tools clear the tool set's current tool before
// their release routine runs, so the routine may start a new gesture.
class c_rect_tool : public c_ctool {
public:
  void press(int x, int y, int extra) override;
  void drag(int x, int y, int extra) override;
  void release(int x, int y, int extra) override;
};

class c_circle_tool : public c_ctool {
public:
  void press(int x, int y, int extra) override;
  void drag(int x, int y, int extra) override;
  void release(int x, int y, int extra) override;
};

// The quadrilateral: clicks and hovering build it; drag and release do nothing.
class c_rect2_tool : public c_ctool {
public:
  void press(int x, int y, int extra) override;
  void hover(int x, int y, int extra) override;
};

}  // namespace paint
