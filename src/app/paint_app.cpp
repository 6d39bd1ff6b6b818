#include "app/paint_app.h"

#include <algorithm>

#include "app/app_access.h"
#include "app/app_color_mgr.h"
#include "app/dialog_ops.h"
#include "app/message_box.h"
#include "app/navi_ui.h"
#include "app/zoom_steps.h"
#include "base/param_registry.h"
#include "base/services.h"
#include "base/string_list.h"
#include "brush/app_listener.h"
#include "picture/mode_flags.h"
#include "picture/paint_env.h"
#include "picture/pic.h"
#include "platform/core/clock.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/app_message.h"
#include "sgui/idle_handler.h"
#include "sgui/modal_guard.h"
#include "sgui/sgui_host.h"
#include "sgui/graphic_control2.h"
#include "sgui/win_control2.h"
#include "tools/tool_data.h"
#include "view/pic_view.h"
#include "view/view_host.h"
#include "view/view_values.h"

namespace paint {

namespace {

// The idle handlers and control updates share this much of each step.
constexpr std::uint32_t kControlIdleMs = 10;
constexpr int kIdleBudgetMs = 45;
constexpr int kMoveToolIdleBudgetMs = 300;
constexpr int kMoveTool = 4;
constexpr unsigned kTimerMs = 200;

// What the picture reads of the application.
class c_app_paint_env : public c_paint_env {
public:
  bool transparent_color() override { return is_transparent_color(); }
  void* active_pic_view() override { return get_active_pic_view(); }
};

// The views' way to the application.
class c_app_view_host : public c_view_host {
public:
  void view_transform_changed(PicView* view) override { on_view_transform_changed(view); }
};

// The window framework's way to the application.
class c_app_sgui_host : public c_sgui_host {
public:
  void add_idle_control(sgui::TWinControl2* c) override {
    if (c_paint_app* a = get_app(); a && c) a->idle_controls.push_back(c);
  }
  void remove_idle_control(sgui::TWinControl2* c) override {
    if (c_paint_app* a = get_app()) std::erase(a->idle_controls, c);
  }
  void add_idle_graphic_control(sgui::TGraphicControl2* c) override {
    if (c_paint_app* a = get_app(); a && c) a->idle_graphic_controls.push_back(c);
  }
  void remove_idle_graphic_control(sgui::TGraphicControl2* c) override {
    if (c_paint_app* a = get_app()) std::erase(a->idle_graphic_controls, c);
  }
  void add_idle_handler(c_idle_handler* h) override {
    if (c_paint_app* a = get_app(); a && h) a->idle_handlers.push_back(h);
  }
  void remove_idle_handler(c_idle_handler* h) override {
    if (c_paint_app* a = get_app()) std::erase(a->idle_handlers, h);
  }
  void post_app_message(c_app_message* m) override {
    if (c_paint_app* a = get_app())
      a->app_messages.emplace_back(m);
    else
      delete m;
  }
  void set_key_input_slider(sgui::TKVSlider* s) override {
    if (c_paint_app* a = get_app()) {
      a->key_input_slider = s;
      a->key_input_s_slider = nullptr;
    }
  }
  sgui::TKVSlider* key_input_slider() override {
    c_paint_app* a = get_app();
    return a ? a->key_input_slider : nullptr;
  }
  void set_key_input_s_slider(s_slider* s) override {
    if (c_paint_app* a = get_app()) {
      a->key_input_s_slider = s;
      a->key_input_slider = nullptr;
    }
  }
  void on_modal(bool flag) override {
    if (c_paint_app* a = get_app()) a->on_modal(flag);
  }
  CPicture* active_picture() override { return get_active_picture(); }
  void show_layer_option_dialog(Layer* layer) override { paint::show_layer_option_dialog(layer); }
};

// Runs fn on the entries of a list that may change while it runs, while the
// shared time allows; false when it stopped for time.
template <class T, class F>
bool run_while_time_allows(std::vector<T*>& list, std::uint32_t start, F fn) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (timeGetTime() - start > kControlIdleMs) return false;
    fn(list[i]);
  }
  return true;
}

}  // namespace

// --- c_app0 -----------------------------------------------------------------------

c_app0::c_app0() : zoom_list(load_zoom_list()) {}

c_app0::~c_app0() = default;

void c_app0::open_file(const std::string&) {}

void c_app0::set_cursor(int) {}

void c_app0::on_modal(bool) {}

void c_app0::set_active_view(c_view* view) {
  active_view = view;
  for (c_navi_ui* n : std::vector<c_navi_ui*>(navi_uis)) n->active_view_changed();
}

void c_app0::notify_tool_mode_changed(int tool_id, int kind) {
  if (c_app_listeners* l = get_app_listeners()) l->tool_mode_changed(tool_id, kind);
}

void c_app0::notify_ruler_enabled(bool enabled) {
  if (c_app_listeners* l = get_app_listeners()) l->ruler_enabled_changed(enabled);
}

void c_app0::notify_ruler_changed() {
  if (c_app_listeners* l = get_app_listeners()) l->ruler_changed();
}

// --- c_app1 -----------------------------------------------------------------------

c_app1::~c_app1() = default;

void c_app1::run_app_messages() {
  while (!app_messages.empty()) {
    std::unique_ptr<c_app_message> m = std::move(app_messages.front());
    app_messages.pop_front();
    m->run();
  }
}

void c_app1::canvas_size_dialog(Pic* picture) {
  if (!picture) return;
  c_modal_topmost modal;
  if (canvas_size_form.run() != 1) return;
  const sgui::c_canvas_size_form& f = canvas_size_form;
  if (f.left == 0 && f.top == 0 && f.right == 0 && f.bottom == 0) return;
  if (!picture->add_margins(f.left, f.top, f.right, f.bottom)) message_box("キャンバスサイズ変更失敗", MB_OK);
}

// --- c_paint_app ------------------------------------------------------------------

c_paint_app::c_paint_app() {
  timer = new TTimer(nullptr);
  timer->SetInterval(kTimerMs);
  timer->OnTimer = [this](TObject* sender) { on_timer(sender); };
}

c_paint_app::~c_paint_app() { delete timer; }

void c_paint_app::idle(bool& done) {
  run_app_messages();
  if (running_transform) {
    running_transform->idle_update(done);
    return;
  }

  int budget = get_current_tool_id() == kMoveTool ? kMoveToolIdleBudgetMs : kIdleBudgetMs;
  budget += 10;

  const std::uint32_t start = timeGetTime();
  bool in_time = run_while_time_allows(idle_handlers, start, [&](c_idle_handler* h) {
    if (h->kind == 3) h->run(budget, done);
  });
  in_time = in_time && run_while_time_allows(idle_controls, start, [](sgui::TWinControl2* c) { c->IdleUpdate(); });
  in_time = in_time &&
            run_while_time_allows(idle_graphic_controls, start, [](sgui::TGraphicControl2* c) { c->IdleUpdate(); });
  if (!in_time) done = false;
}

void c_paint_app::on_timer(TObject*) {
  // Needs the active view's canvas view and its band redraw; nothing to do
  // while there are no views.
}

void c_paint_app::set_tool(int tool_id) {
  if (c_tool_data* t = get_tool_data()) t->tool_id = int16_t(tool_id);
  if (c_app_listeners* l = get_app_listeners()) l->tool_changed(tool_id);
}

void c_paint_app::free_transform() {}
void c_paint_app::create_custom_panel() {}
void c_paint_app::new_with_dialog() {
  c_modal_topmost modal;
  if (new_form.run() != 1) return;
  new_canvas(get_param_int(20001), get_param_int(20002), get_param_double(new_form.resolution_param()),
             new_form.name);
}
void c_paint_app::tone_curve(Pic*) {}
void c_paint_app::tone_curve_hsv(Pic*) {}
namespace {

// Grows the selection by n pixels (shrinks it for negative n), at most 50 at
// a time (64-bit, so that negating the most negative int stays defined).
void grow_selection(Pic* picture, long long n) {
  constexpr long long kMaxStep = 50;
  if (n > 0) picture->expand_selection(int(std::min(n, kMaxStep)));
  else if (n < 0) picture->contract_selection(int(std::min(-n, kMaxStep)));
}

}  // namespace

void c_paint_app::select_expand() { select_expand(get_active_pic(), false); }

void c_paint_app::select_contract() { select_expand(get_active_pic(), true); }

void c_paint_app::select_expand(Pic* picture, bool contract) {
  if (!picture) return;
  c_modal_topmost modal;
  sgui::c_select_expand_form& f = select_expand_form;
  if ((contract ? f.run_contract() : f.run_expand()) == 1) grow_selection(picture, contract ? -(long long)f.amount : f.amount);
}

void c_paint_app::save_for_web(Pic*) {}

// --- access -----------------------------------------------------------------------

c_paint_app* get_app() {
  c_services* s = get_services();
  return s ? s->find<c_paint_app>() : nullptr;
}

c_paint_app* add_app_services(c_services& services) {
  services.add(std::make_unique<c_mode_flags>());
  services.add<c_color_mgr>(std::make_unique<c_app_color_mgr>());
  services.add(std::make_unique<c_app_listeners>());
  services.add(std::make_unique<c_tool_data>());
  services.add<c_paint_env>(std::make_unique<c_app_paint_env>());
  c_paint_app* app = services.add(std::make_unique<c_paint_app>());
  services.add<c_sgui_host>(std::make_unique<c_app_sgui_host>());
  services.add<c_view_host>(std::make_unique<c_app_view_host>());
  services.add<c_view_values>(std::make_unique<c_pic_view_values>());
  return app;
}

void add_navi_ui(c_navi_ui* listener) {
  if (c_paint_app* a = get_app(); a && listener) a->navi_uis.push_back(listener);
}

void remove_navi_ui(c_navi_ui* listener) {
  if (c_paint_app* a = get_app()) std::erase(a->navi_uis, listener);
}

void on_view_transform_changed(PicView* view) {
  c_paint_app* a = get_app();
  if (!a) return;
  for (c_navi_ui* n : std::vector<c_navi_ui*>(a->navi_uis)) n->view_transform_changed();
  if (view && view->mirror_view) {
    if (is_view_open(view->mirror_view))
      sync_linked_view(view, view->mirror_view);
    else
      view->mirror_view = nullptr;
  }
}

}  // namespace paint
