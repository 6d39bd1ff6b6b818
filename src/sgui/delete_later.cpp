#include "sgui/delete_later.h"

#include "platform/gui/vcl/controls.h"
#include "sgui/app_message.h"
#include "sgui/sgui_host.h"
#include "sgui/ui_mgr.h"

namespace paint {

namespace {

// Deletes the control when it runs, or when it is dropped unrun.
class c_am_delete_control : public c_app_message {
public:
  explicit c_am_delete_control(TControl* control) : control_(control) {}
  ~c_am_delete_control() override { delete control_; }
  void run() override {
    TControl* c = control_;
    control_ = nullptr;
    delete c;
  }

private:
  TControl* control_;
};

}  // namespace

void delete_control_later(TControl* control) {
  if (!control) return;
  if (c_ui_mgr* m = get_ui_mgr()) {
    m->defer_delete(control);
    return;
  }
  post_app_message(new c_am_delete_control(control));
}

}  // namespace paint
