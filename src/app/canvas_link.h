// What the application and the commands ask of the active canvas view: whether
// the left button is held on it, its view commands, and ending its pending
// input (an open lasso, an unfinished curve).
//
// The canvas view adds its answers to the services as a c_canvas_link. While
// there is none (no canvas view yet, or a program without windows) the button
// is never held, there is no view command to run or enable, and there is no
// input to end.
#pragma once

namespace paint {

class PicView;

class c_canvas_link {
public:
  virtual ~c_canvas_link() = default;
  // True while the left mouse button is held on the active canvas view:
  // commands that change a picture or the tool refuse then.
  virtual bool mouse_down() { return false; }
  // Runs a view command (0x8B00 … 0x8BFE) on the view; nothing for a null view.
  virtual void execute_view_command(PicView* /*view*/, int /*id*/) {}
  // Whether the view command may run on the view (the view may be null).
  virtual bool is_view_command_enabled(PicView* /*view*/, int /*id*/) { return false; }
  // Ends the pending input of the active canvas view, if any.
  virtual void finish_pending_input() {}
};

// The canvas link among the services, or the default answers above.
c_canvas_link& canvas_link();

}  // namespace paint
