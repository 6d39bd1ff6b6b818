// Command cmd::edit_free_transform: the free transform run as a modal window
// over the main window.
#include "app/app_access.h"
#include "app/paint_app.h"
#include "picture/pic.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/ui_mgr.h"
#include "view/pic_view.h"
#include "canvas/transform/modal_form.h"

namespace paint {

namespace {

// What the idle step runs while the window is open.
class c_form_transform : public c_running_transform {
public:
  explicit c_form_transform(TModalForm* form) : form_(form) {}
  void idle_update(bool& done) override { free_transform_idle_update(form_->ctrl, done); }

private:
  TModalForm* form_;
};

// Clears the application's pointers to the window however the run ends.
struct c_running_scope {
  c_paint_app* app;
  c_running_scope(c_paint_app* app, TForm* form, c_running_transform* running) : app(app) {
    app->modal_form = form;
    app->running_transform = running;
  }
  ~c_running_scope() {
    app->modal_form = nullptr;
    app->running_transform = nullptr;
  }
  c_running_scope(const c_running_scope&) = delete;
  c_running_scope& operator=(const c_running_scope&) = delete;
};

}  // namespace

void c_paint_app::free_transform() {
  Pic* picture = get_active_pic();
  if (!picture) return;
  TModalForm form(nullptr, picture);
  if (TForm* main = get_active_main_form())
    form.SetBounds(main->Left(), main->Top(), main->Width(), main->Height());
  if (PicView* view = get_active_pic_view()) {
    // Mirrored as the canvas is, or the picture would flip as the window opens
    // (set_view keeps the flags it finds).
    form.ctrl->view->mirror_h = view->mirror_h;
    form.ctrl->view->mirror_v = view->mirror_v;
    form.ctrl->view->set_view(view->center_x, view->center_y, view->scale, view->angle);
  }
  form.cancel_btn->SetVisible(false);
  free_transform_begin(&form);
  form.SetCaption(free_transform_hint);
  c_form_transform running(&form);
  c_running_scope scope(this, &form, &running);
  // There is no cancel: the lifted pixels go back (transformed) whatever
  // ends the run, an exception included.
  try {
    form.ShowModal();
  } catch (...) {
    free_transform_commit(&form);
    throw;
  }
  free_transform_commit(&form);
}

}  // namespace paint
