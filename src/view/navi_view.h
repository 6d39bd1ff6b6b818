// The navigator's view: the whole picture fitted into a small window, with
// the area the main view shows drawn on top as a quadrilateral (the view
// frame), and mouse drags that move, re-centre, zoom and rotate the main view.
#pragma once

#include "base/math/point.h"
#include "view/pic_view.h"

namespace paint {

class NaviView : public PicView {
public:
  // What a press grabbed (hit_test).
  enum : uint8_t { hit_none = 0, hit_move = 1, hit_jump = 2, hit_zoom = 3, hit_rotate = 4 };

  NaviView(TControl* control, TCanvas* canvas, CPicture* picture);
  ~NaviView() override;

  void canvas_resized(CPicture* picture) override;
  bool is_navigator() override { return true; }
  // PicView's, then the scale that fits the whole canvas.
  void set_client_size(int width, int height) override;
  // PicView's, then the frame drawn again.
  void redraw() override;
  void update_changed_tiles() override;
  // Mouse handling in navigator window pixels; nothing without a main view.
  virtual void mouse_down(int x, int y);
  virtual void mouse_move(int x, int y);
  virtual void mouse_up();
  // The cursor for what a press at (x, y) would grab: arrow, hand (3), zoom
  // (1) or rotate (2) from the application's cursor list.
  virtual void set_cursor_by_hit(int x, int y);

  // Draws the main view's client area as mapped into this window straight
  // onto the window (its top edge darker), and remembers the corners.
  void update_view_frame();
  // Restores the window pixels under the frame last drawn from the render
  // buffer.
  void erase_view_frame();
  // 0 none (no main view), 1 move (inside the frame), 2 jump (outside), 3 zoom
  // (near a corner, with setting 30570), 4 rotate (the band along the edges,
  // with setting 30571); the corner and band reach six navigator pixels out.
  int hit_test(int x, int y);

  PicView* main_view = nullptr;  // not owned
  uint8_t drag_kind = hit_none;
  double press_distance = 0;  // canvas units, for zoom drags
  double press_angle = 0;     // radians, for rotate drags
  bool press_angle_known = false;  // a rotate press exactly at the centre has none yet
  c_dpoint last_drag_point;   // navigator window pixels, for move drags
  c_dpoint frame[4];          // the frame's corners as last drawn

private:
  void jump_to(int x, int y);
  // The direction from the main view's centre to the canvas point under
  // (x, y); false exactly at the centre.
  bool direction_at(int x, int y, double& a);
};

}  // namespace paint
