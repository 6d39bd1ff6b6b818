// The vector pressure editor: a small stay-on-top window that shows the pen
// pressures of one vector stroke as a row of small circles, one column per
// value with the pressure as the height, and lets the user redraw them with
// the mouse. Each path item of the stroke has its own pressure and, but for
// the last, three more along the segment to the next item; item k's own
// value lies at x = margin + 4 * step * k and its three further values at the
// next three steps. Releasing the button renders the stroke again.
//
// Every operation first checks its target against the active picture's
// current layer: a stroke no longer among that layer's strokes (deleted, or
// of another layer) is dropped, so the editor never touches a freed stroke.
#pragma once

#include <vector>

#include "platform/gui/vcl/forms.h"
#include "sgui/win_control2.h"

namespace paint {

class PicView;
class c_pen_points;

class TVecPrs : public sgui::TWinControl2 {
public:
  explicit TVecPrs(TComponent* owner);

  c_pen_points* edit_stroke = nullptr;
  PicView* view = nullptr;
  int margin = 5;
  int step = 12;

  // Pressure 0 … 4096 ↔ y, h the height: y = trunc(h - h * p / 4096);
  // p = (h - clamp(y, 0, h)) * 4096 / h in integers.
  int y_of_value(double pressure) const;
  int value_of_y(int y) const;
  // The target after the check above, or null when it has no path items.
  c_pen_points* Target();
  // The centres of the circles Draw shows, left to right.
  std::vector<POINT> ValuePoints();

  void Draw() override;
  // Sets the value of the column under x (x > margin) to the height's
  // pressure, then repaints.
  void LButtonDown(int x, int y, int keys) override;
  void LButtonDrag(int x, int y, int keys) override;
  // Renders the stroke again from its path with its brush and colour.
  void LButtonUp(int x, int y, int keys) override;
  // To the application's key routing, then to the view.
  void KeyPressed(int key) override;
};

class TVecPrsForm : public TForm {
public:
  explicit TVecPrsForm(TComponent* owner);
  TVecPrs* editor;
};

// The editor window of the process: made at start-up, freed at exit.
TVecPrsForm* get_vec_prs_form();
void create_vec_prs_form();
void destroy_vec_prs_form();
// Hands the editor a stroke and the view showing it; nothing without the
// window.
void set_vec_prs_target(c_pen_points* stroke, PicView* view);
// The view closed: an editor that names it forgets it (it edits on, and
// renders without a view of its own).
void forget_vec_prs_view(PicView* view);
// Shows the window (command cmd::window_vector_pressure).
void show_vec_prs_form();

}  // namespace paint
