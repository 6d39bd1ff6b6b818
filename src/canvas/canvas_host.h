// What the canvas views and their window handles ask of the application shell
// and the window framework, which sit above this library: where a new view's
// window goes, the view numbers, the waiting script, the layer menu, the main
// window's cursor, the key bindings and the active view (the registry scripts
// address canvases by is this library's own, canvas_registry.h). The
// application implements c_canvas_host and adds it to the services; without
// it (tests, start-up) every call answers "nothing" and a view's window stays
// without a parent.
// Filled in the program by c_ui_mgr_canvas_host (entry/ui_links.cpp), added by the
// entry's start-up.
#pragma once

#include <vector>

namespace paint {

class CanvasView;
class Layer;
class PicView;
class c_pen_points;
class c_view;

class c_canvas_host {
public:
  virtual ~c_canvas_host() = default;
  // The UI manager's next view number.
  virtual int next_view_number() { return 0; }
  // Places the handle's window in a page of a main window.
  virtual void add_view(c_view* /*view*/) {}
  // A script waiting for a click (or for Escape) goes on.
  virtual void resume_script() {}
  // The script waiting for a click in a view that closes ends.
  virtual void abort_script() {}
  // The layer menu at a screen point; choosing a name makes it current.
  virtual void popup_layer_menu(const std::vector<Layer*>& /*layers*/, int /*x*/, int /*y*/) {}
  // The cursor of the main window showing the view.
  virtual void set_view_form_cursor(c_view* /*view*/, int /*cursor*/) {}
  // The command bound to the key with those modifiers; 0 for none.
  virtual int command_for_key(int /*key*/, bool /*ctrl*/, bool /*shift*/, bool /*alt*/) { return 0; }
  // The zoom step next above (larger) or below the scale; the scale itself
  // when there is none.
  virtual double zoom_step(double scale, bool /*larger*/) { return scale; }
  // The active canvas view, or null.
  virtual CanvasView* active_canvas_view() { return nullptr; }
  // The vector pressure editor takes the stroke (drawn or picked last) and
  // the view showing it.
  virtual void set_vec_prs_target(c_pen_points* /*stroke*/, PicView* /*view*/) {}
};

// The application's host among the services, or null.
c_canvas_host* get_canvas_host();

}  // namespace paint
