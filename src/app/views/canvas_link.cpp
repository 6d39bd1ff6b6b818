/*
 * Forwards questions about the active canvas, and commands for a given view, to the functions that
 * do the work, with canvas_link choosing the object that answers.
 */
#include "app/views/canvas_link.h"

#include "app/views/view_commands.h"

#include "base/services.h"
#include "canvas/canvas_host.h"
#include "canvas/canvas_view.h"

namespace paint {

bool c_canvas_link::mouse_down() { return is_canvas_mouse_down(); }

void c_canvas_link::execute_view_command(PicView* view, int id) { view_execute_command(view, id); }

// The paint:: prefix is needed: the plain name would find this method itself and recurse without
// end.
bool c_canvas_link::is_view_command_enabled(PicView* view, int id) { return paint::is_view_command_enabled(view, id); }

void c_canvas_link::finish_pending_input() {
  c_canvas_host* host = get_canvas_host();
  if (CanvasView* view = host ? host->active_canvas_view() : nullptr) view->finish_pending_input();
}

c_canvas_link& canvas_link() {
  static c_canvas_link canvas;
  c_services* s = get_services();
  // Looked up on every call, so a link added to the services later is used from the next call; the
  // static one answers otherwise.
  c_canvas_link* link = s ? s->find<c_canvas_link>() : nullptr;
  return link ? *link : canvas;
}

}  // namespace paint
