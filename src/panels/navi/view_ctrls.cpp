/*
 * Ties secondary views of the active picture to the controls that host them. Each control owns its
 * view and hands painting, sizing and idle calls to it, doing nothing while it has none. SetView
 * points the view at another source, and view_transform_changed then reacts to that source alone.
 * The navigator also passes the mouse on and keeps a frame of the main view up to date.
 */
#include "panels/navi/view_ctrls.h"

#include "app/app_access.h"
#include "canvas/canvas_view.h"
#include "canvas/view_handle.h"

namespace paint {

// --- sub-view control -----------------------------------------------------------

TSubViewCtrl::TSubViewCtrl(TComponent* owner) : TWinControl2(owner) { add_sub_view_ctrl(this); }

TSubViewCtrl::~TSubViewCtrl() {
  // Leaving the list comes first, so the application no longer reaches this control while its view
  // is being deleted.
  remove_sub_view_ctrl(this);
  view.reset();
}

void TSubViewCtrl::Idle(int& budget, bool& done) {
  if (view) view->idle(&budget, &done);
}

void TSubViewCtrl::view_transform_changed(PicView* changed) {
  // The test of changed for null matters while source_view is null too: the two would otherwise
  // compare equal.
  if (view && changed && changed == view->source_view) view->source_changed();
}

void TSubViewCtrl::Draw() {
  if (view) view->on_paint_request();
}

void TSubViewCtrl::Resized() {
  if (view) view->set_client_size(Width(), Height());
}

TLayerViewCtrl::TLayerViewCtrl(TComponent* owner) : TSubViewCtrl(owner) {
  view = std::make_unique<c_layer_view>(this, Canvas(), get_active_picture());
}

void TLayerViewCtrl::SetView(c_view* active) {
  if (!view) return;
  if (!active) {
    view->source_view = nullptr;
    view->set_pic(nullptr);
    return;
  }
  PicView* source = active->get_canvas_view();
  if (source == view->source_view) return;
  // Taken before set_pic, because the test below must tell a new picture from a second view of the
  // same one.
  CPicture* previous = view->pic;
  view->source_view = source;
  view->set_pic(active->get_pic());
  if (view->pic == previous) {
    view->hook_2();
    view->hook_4();
    view->hook_3();
  } else {
    view->hook_4();
  }
}

// --- navigator control ----------------------------------------------------------

TNaviCtrl::TNaviCtrl(TComponent* owner) : TWinControl2(owner) {
  view = std::make_unique<NaviView>(this, Canvas(), get_active_picture());
  view->main_view = get_active_pic_view();
  add_navi_ctrl(this);
}

TNaviCtrl::~TNaviCtrl() {
  remove_navi_ctrl(this);
  view.reset();
}

void TNaviCtrl::SetView(c_view* active) {
  if (!view) return;
  if (!active) {
    view->main_view = nullptr;
    view->set_pic(nullptr);
    return;
  }
  PicView* source = active->get_canvas_view();
  if (source == view->main_view) return;
  CPicture* previous = view->pic;
  view->main_view = source;
  view->set_pic(active->get_pic());
  if (view->pic != previous) {
    view->fit_to_control();
  } else {
    // The picture stayed the same, so the frame is erased before the refit and brought up to date
    // after it, when the new fit is in place.
    view->erase_view_frame();
    view->fit_to_control();
    view->update_view_frame();
  }
}

void TNaviCtrl::Idle(int& budget, bool& done) {
  if (!view) return;
  view->idle(&budget, &done);
  // Runs after the view's own idle work and on each idle step, so the frame does not depend on
  // transform notices alone.
  view->update_view_frame();
}

void TNaviCtrl::view_transform_changed(PicView* changed) {
  if (!view || !changed || changed != view->main_view) return;
  view->erase_view_frame();
  view->update_view_frame();
}

void TNaviCtrl::Draw() {
  if (view) view->on_paint_request();
}

void TNaviCtrl::Resized() {
  if (view) view->set_client_size(Width(), Height());
}

void TNaviCtrl::LButtonDown(int x, int y, int) {
  if (view) view->mouse_down(x, y);
}

void TNaviCtrl::LButtonDrag(int x, int y, int) {
  if (view) view->mouse_move(x, y);
}

void TNaviCtrl::LButtonUp(int, int, int) {
  if (view) view->mouse_up();
}

void TNaviCtrl::MouseHover(int x, int y, int) {
  if (view) view->set_cursor_by_hit(x, y);
}

}  // namespace paint
