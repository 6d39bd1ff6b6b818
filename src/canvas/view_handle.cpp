/*
 * Creates, forwards to and takes down the canvas window and canvas view that show one picture. A
 * handle made without a window leaves both pointers null, which is why the methods test them
 * before use.
 */
#include "canvas/view_handle.h"

#include "platform/gui/vcl/controls.h"
#include "tools/pen/tablet.h"
#include "canvas/canvas_host.h"
#include "canvas/canvas_view.h"
#include "canvas/canvas_window.h"

namespace paint {

c_view::c_view(CPicture* picture_, bool no_window) : picture(picture_) {
  c_canvas_host* host = get_canvas_host();
  serial = host ? host->next_view_number() : 0;
  if (no_window) return;
  window = new TCUI(nullptr);
  window->owner = this;
  // The host receives this handle while canvas_view is still null, so add_view cannot rely on a
  // view being there.
  if (host) host->add_view(this);
  canvas_view = new CanvasView(window, window->Canvas(), picture);
  window->view = canvas_view;
  window->picture = picture;
  window->Resized();
}

c_view::~c_view() {
  if (window) window->SetParent(nullptr);
  std::unique_ptr<c_tablet> tablet;
  if (canvas_view) {
    // Taking the tablet out first lets it outlive the view and still be destroyed before the
    // window.
    tablet = canvas_view->take_tablet();
    // Cleared before the delete so that the window holds no pointer to a dead view.
    if (window) window->view = nullptr;
    delete canvas_view;
    canvas_view = nullptr;
  }
  tablet.reset();
  delete window;
  window = nullptr;
}

double c_view::get_angle() const { return canvas_view ? canvas_view->angle : 0.0; }
bool c_view::get_mirror() const { return canvas_view && canvas_view->mirror_h; }

void c_view::set_cursor(int cursor) {
  if (window) window->SetCursor(TCursor(cursor));
  if (c_canvas_host* host = get_canvas_host()) host->set_view_form_cursor(this, cursor);
}

void c_view::idle(int* budget, bool* done) {
  if (!canvas_view) return;
  canvas_view->idle(budget, done);
  if (canvas_view->pic && canvas_view->mirror_view) sync_linked_view(canvas_view, canvas_view->mirror_view);
}

CanvasView* get_canvas_view(c_view* view) { return view ? view->canvas_view : nullptr; }

}  // namespace paint
