// The view commands (cmd::view_new_view … cmd::view_save_vanishing_point_6)
// as the menu, the key bindings and the scripts reach them: those that open
// windows or views, step through the tabs or switch the rulers run here; every
// other one runs on the canvas view itself (CanvasView::execute_view_command).
#pragma once

namespace paint {

class PicView;

// Nothing for a null view or an id outside the table.
void view_execute_command(PicView* view, int id);
// Whether the menu may offer the command; the view may be null, and the
// picture is the active one. Ids outside the table are disabled.
bool is_view_command_enabled(PicView* view, int id);

}  // namespace paint
