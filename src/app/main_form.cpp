/*
 * Ties the program's lifetime to one form: FormCreate builds the parts and installs the
 * application hooks, and FormDestroy undoes this in reverse. In between, the hooks pass idle time,
 * activation and two system keys on to the application object. A file-level pointer to the form
 * lets the free functions at the end reach it, and they do nothing or return null while it is
 * unset. The layer menu works in two steps, building and a later click, joined by the index in
 * each item's Tag.
 */
#include "app/main_form.h"

#include "app/services/cursors.h"
#include "app/keys/key_routing.h"
#include "base/debug_log.h"
#include "base/services.h"
#include "base/text/string_list.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "platform/core/command_line.h"
#include "platform/core/debug.h"
#include "platform/gui/vcl/graphics.h"
#include "platform/gui/vcl/menus.h"
#include "sgui/ui_mgr.h"

namespace paint {

bool plugin_debug_flag = false;

namespace {

TMainForm* the_main_form = nullptr;

constexpr WPARAM kAltKey = 0x12;
constexpr WPARAM kSpaceKey = 0x20;

}  // namespace

TMainForm::TMainForm(TComponent* owner, c_services& services, c_app_start hooks)
    : TForm(owner), services_(services), hooks_(std::move(hooks)) {
  SetBorderStyle(bsNone);
  BorderIcons = 0;
  SetBounds(0, 0, 8, 5);
  SetClientWidth(8);
  SetClientHeight(5);
  SetCaption("MainForm");
  // The constructor only wires the events; nothing is built until OnCreate fires.
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnCloseQuery = [this](TObject* s, bool& can_close) { FormCloseQuery(s, can_close); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  // Set before FormCreate can run, because the default device context source given to start_app
  // looks the form up through this pointer.
  the_main_form = this;
  dputs("TMainForm");
}

TMainForm::~TMainForm() {
  // Does nothing if OnDestroy has already fired, thanks to destroyed_.
  FormDestroy(this);
  // The form's own destructor would call it again after this part is gone.
  OnDestroy = nullptr;
  delete layer_menu;
  if (the_main_form == this) the_main_form = nullptr;
}

void TMainForm::FormCreate(TObject*) {
  auto record = [this](const std::string& step) {
    if (hooks_.record) hooks_.record(step);
  };
  dputs("TMainForm::FormCreate");
  dputs(plugin_debug_flag ? "true" : "false");
  // Starts at 1 because parameter 0 is the program's own path.
  for (int i = 1; i <= ParamCount(); ++i)
    if (ParamStr(i) == "debug_kv_plus") {
      plugin_debug_flag = true;
      dputs("debug_kv_plus");
    }

  record("plug-in manager");
  if (hooks_.create_plugin_manager) {
    hooks_.create_plugin_manager(plugin_debug_flag);
    // Remembered so that FormDestroy deletes only a manager that was really made.
    plugin_manager_made_ = true;
  }
  recent_paths = std::make_unique<c_string_list>();

  record("application");
  // A copy, since start_app consumes its argument while hooks_ is needed again in FormDestroy.
  c_app_start start = hooks_;
  if (!start.main_form_dc) start.main_form_dc = [] { return get_main_form_dc(); };
  start_app(services_, std::move(start));

  record("cursors");
  load_cursors();
  record("application hooks");
  // Installed after start_app, so no idle or activation event reaches a half-started application
  // through them.
  Application->OnIdle = [this](TObject* s, bool& done) { on_app_idle(s, done); };
  Application->OnMessage = [this](MSG& m, bool& handled) { on_app_message(m, handled); };
  Application->OnActivate = [this](TObject* s) { on_app_activate(s); };
  Application->OnDeactivate = [this](TObject* s) { on_app_deactivate(s); };
}

void TMainForm::FormCloseQuery(TObject*, bool& can_close) {
  // Without a UI manager can_close keeps the caller's value.
  if (c_ui_mgr* ui = get_ui_mgr()) ui->query_save_all(can_close);
}

void TMainForm::FormClose(TObject*, TCloseAction&) {}

void TMainForm::FormDestroy(TObject*) {
  if (destroyed_) return;
  destroyed_ = true;
  // The hooks reach this form; nothing may call them once it goes.
  Application->OnIdle = nullptr;
  Application->OnMessage = nullptr;
  Application->OnActivate = nullptr;
  Application->OnDeactivate = nullptr;
  // The application goes before the plug-in manager, the reverse of their creation.
  if (services_.find<c_paint_app>()) {
    if (hooks_.record) hooks_.record("delete application");
    services_.remove<c_paint_app>();
  }
  if (plugin_manager_made_ && hooks_.delete_plugin_manager) {
    if (hooks_.record) hooks_.record("delete plug-in manager");
    hooks_.delete_plugin_manager();
  }
  recent_paths.reset();
  dump_instance_counts();
}

void TMainForm::on_app_idle(TObject*, bool& done) {
  // Hides the form again at the next idle if something has shown it.
  if (Visible()) SetVisible(false);
  c_paint_app* app = get_app();
  if (!app) return;
  app->idle(done);
}

void TMainForm::on_app_message(MSG& msg, bool& handled) {
  // Other system keys, Alt+F4 for example, leave handled untouched and take their normal course.
  if (msg.message != WM_SYSKEYDOWN || (msg.wParam != kAltKey && msg.wParam != kSpaceKey)) return;
  route_key_down(WORD(msg.wParam), ssAlt);
  handled = true;
}

void TMainForm::on_app_activate(TObject*) {
  if (c_paint_app* app = get_app()) app->on_activate();
}

void TMainForm::on_app_deactivate(TObject*) {
  if (c_paint_app* app = get_app()) app->on_deactivate();
}

void TMainForm::build_layer_menu(const std::vector<Layer*>& layers) {
  auto* menu = new TPopupMenu(nullptr);
  // Automatic hotkeys would insert accelerator marks into the captions, which are layer names.
  menu->AutoHotkeys = maManual;
  delete layer_menu;
  layer_menu = menu;
  // Cleared along with the old menu, because the Tags of the new items index this list.
  popup_layers.clear();
  for (std::size_t i = 0; i < layers.size(); ++i) {
    // A null layer still gets an item, with an empty caption, so positions stay aligned: for A,
    // null, B the Tags are 0, 1, 2 and a click on B reads popup_layers[2].
    TMenuItem* item = add_menu_item(menu->Items(), layers[i] ? layers[i]->name : "",
                                    [this](TObject* s) { on_layer_menu_click(s); });
    item->Tag = int(i);
    popup_layers.push_back(layers[i]);
  }
}

void TMainForm::on_layer_menu_click(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!item || item->Tag < 0 || std::size_t(item->Tag) >= popup_layers.size()) return;
  // The list holds plain pointers, so a layer must still exist when its item is clicked. A null
  // entry falls through and changes nothing.
  Layer* layer = popup_layers[std::size_t(item->Tag)];
  Pic* picture = layer ? layer->picture : nullptr;
  if (picture && picture->get_current_layer() != layer) picture->set_current_layer(layer);
}

TMainForm* get_main_form() { return the_main_form; }

void popup_layer_menu(const std::vector<Layer*>& layers, int x, int y) {
  TMainForm* form = get_main_form();
  if (!form) return;
  form->build_layer_menu(layers);
  form->layer_menu->Popup(x, y);
}

HDC get_main_form_dc() {
  TMainForm* form = get_main_form();
  return form ? form->Canvas()->Handle() : nullptr;
}

}  // namespace paint
