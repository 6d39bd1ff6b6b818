// What the application and the commands ask of the active canvas view: whether
// the left button is held on it, its view commands, and ending its pending
// input (an open lasso, an unfinished curve).
//
// The answers come from the canvas view itself; a c_canvas_link in the
// services takes their place (tests hold the button that way).
#pragma once

namespace paint {

class PicView;

class c_canvas_link {
public:
  virtual ~c_canvas_link() = default;
  // True while the left mouse button is held on the active canvas view:
  // commands that change a picture or the tool refuse then.
  virtual bool mouse_down();
  // Runs a view command (group cmd::group_view) on the view; nothing for a null
  // view (app/views/view_commands.h).
  virtual void execute_view_command(PicView* view, int id);
  // Whether the view command may run on the view (the view may be null).
  virtual bool is_view_command_enabled(PicView* view, int id);
  // Ends the pending input of the active canvas view, if any.
  virtual void finish_pending_input();
};

// The canvas link among the services, or the canvas view's own answers.
c_canvas_link& canvas_link();

}  // namespace paint
