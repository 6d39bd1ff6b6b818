/*
 * Answers the application's and the canvas views' requests by passing them to the UI manager, the
 * command host and the application object. The two link classes hold no state: each call fetches
 * what it needs anew, so they can be registered before the UI manager exists and stay valid after
 * it is gone. Where a lookup here can give null, the answer is a neutral one such as false, 0 or
 * nullptr.
 */
#include "entry/ui_links.h"

#include <memory>

#include "app/app_access.h"
#include "app/ports/command_host.h"
#include "app/main_form.h"
#include "app/paint_app.h"
#include "app/ports/ui_link.h"
#include "app/windows/vec_prs_form.h"
#include "app/services/zoom_steps.h"
#include "base/ids/cmd_ids.h"
#include "script/script_host.h"
#include "base/services.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/ui_mgr.h"
#include "canvas/canvas_host.h"
#include "canvas/view_handle.h"

namespace paint {

namespace {

class c_ui_mgr_link : public c_ui_link {
public:
  bool has_main_form() override {
    c_ui_mgr* m = get_ui_mgr();
    // A manager without open forms counts as having no main form.
    return m && !m->open_forms.empty();
  }
  void create_main_form() override {
    if (c_ui_mgr* m = get_ui_mgr()) m->create_main_form(-1);
  }
  bool is_tab_bar_visible() override {
    sgui::TKorvelPaintForm* form = get_active_main_form();
    // The qualifier is needed: inside the class the bare name finds this member, which takes no
    // argument, and not the free function.
    return form && paint::is_tab_bar_visible(form);
  }
  bool main_form_has_view() override {
    sgui::TKorvelPaintForm* form = get_active_main_form();
    return form && get_main_form_view(form) != nullptr;
  }
  // The application's idle step ends with the manager's own (ui_mgr_idle).
  void idle(int& /*budget*/, bool& /*done*/) override {}
};

class c_ui_mgr_canvas_host : public c_canvas_host {
public:
  int next_view_number() override {
    c_ui_mgr* m = get_ui_mgr();
    return m ? m->next_view_number() : 0;
  }
  void add_view(c_view* view) override { ui_add_view(view); }
  void set_view_form_cursor(c_view* view, int cursor) override { paint::set_view_form_cursor(view, cursor); }
  int command_for_key(int key, bool ctrl, bool shift, bool alt) override {
    c_command_host* commands = get_command_host();
    const int command = commands ? commands->get_command_for_key(key, ctrl, shift, alt) : 0;
    // Callers get 0 for "no command", so both cmd::none and negative results are turned into it.
    return command == cmd::none || command < 0 ? 0 : command;
  }
  double zoom_step(double scale, bool larger) override {
    return larger ? get_larger_zoom(scale) : get_smaller_zoom(scale);
  }
  void popup_layer_menu(const std::vector<Layer*>& layers, int x, int y) override {
    paint::popup_layer_menu(layers, x, y);
  }
  // Without the qualifier this and the other calls of the same name would call themselves without
  // end.
  void resume_script() override { paint::resume_script(); }
  void abort_script() override { paint::abort_script(); }
  void set_vec_prs_target(c_pen_points* stroke, PicView* view) override { paint::set_vec_prs_target(stroke, view); }
  CanvasView* active_canvas_view() override {
    c_paint_app* app = get_app();
    // Either the application or its active view may be missing, for instance before a picture is
    // open.
    return app && app->active_view ? app->active_view->get_canvas_view() : nullptr;
  }
};

}  // namespace

// A link already among the services is kept, so calling this again changes nothing. The services
// take ownership of the new ones.
void add_ui_links(c_services& services) {
  if (!services.find<c_ui_link>()) services.add<c_ui_link>(std::make_unique<c_ui_mgr_link>());
  if (!services.find<c_canvas_host>()) services.add<c_canvas_host>(std::make_unique<c_ui_mgr_canvas_host>());
}

}  // namespace paint
