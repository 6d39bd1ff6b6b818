// What the picture's operations read of the application beyond the mode
// flags: whether the drawing colour is the transparent colour, and the active
// view, which selection edits and commands pass as the object of the
// operations they begin. The application implements c_paint_env and adds it to
// the services; without it the colour is not transparent and there is no view.
// Filled in the program by c_app_paint_env (app/app_hosts.cpp), added by
// publish_app (app/paint_app.cpp).
#pragma once

namespace paint {

class c_paint_env {
public:
  virtual ~c_paint_env() = default;
  // Set while the transparent colour is the drawing colour.
  virtual bool transparent_color() { return false; }
  // The active PicView, untyped; null without one.
  virtual void* active_pic_view() { return nullptr; }
};

// The active view as the acting object of an operation; null without one.
void* get_active_pic_view_ptr();
// The colour manager's transparent-colour flag as the picture sees it.
bool paint_color_is_transparent();

}  // namespace paint
