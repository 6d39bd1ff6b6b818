// The hidden host form of the program. Its creation builds everything in a
// fixed order: the plug-in manager (through the start hooks, since it sits
// above the application), the application object with its start-up,
// the screen cursors and the four hooks of the class library's application
// (idle, messages, activation). It is never shown: the main document windows
// and the menu window are what the user sees, and they close it. Its
// destruction deletes the application and the plug-in manager. It also owns
// the layer pick menu the canvas view opens and the full paths behind the
// recent-files menu items.
#pragma once

#include <memory>
#include <vector>

#include "app/paint_app.h"
#include "platform/gui/vcl/forms.h"

class TPopupMenu;

namespace paint {

class Layer;
class c_string_list;

// Set by "debug_kv_plus" on the command line (exact case) before the plug-in
// manager is made, which is handed the flag; it then loads its debug build.
extern bool plugin_debug_flag;

class TMainForm : public TForm {
public:
  // services: the process's services, which outlive the form; hooks: what
  // start-up takes from above the application (its create_settings and the
  // rest), copied into the application's start.
  TMainForm(TComponent* owner, c_services& services, c_app_start hooks = {});
  ~TMainForm() override;

  void FormCreate(TObject* sender);
  // The program's close: asks about every modified picture (the UI manager's
  // query_save_all, which first stores the notebook's page); a Cancel or a
  // failed save clears can_close.
  void FormCloseQuery(TObject* sender, bool& can_close);
  void FormClose(TObject* sender, TCloseAction& action);
  void FormDestroy(TObject* sender);

  void on_app_idle(TObject* sender, bool& done);
  // Alt alone and Alt+Space (WM_SYSKEYDOWN) are routed with the Alt state
  // and eaten, so the window menu never opens and no menu bar activates.
  void on_app_message(MSG& msg, bool& handled);
  void on_app_activate(TObject* sender);
  void on_app_deactivate(TObject* sender);

  // A new layer pick menu replaces the previous one (which is freed then, not
  // before: a click may arrive after Popup returned); its items are the
  // layers in order, each with its index as Tag.
  void build_layer_menu(const std::vector<Layer*>& layers);
  // Makes the layer behind the item current unless it already is.
  void on_layer_menu_click(TObject* sender);

  // The recent-files items' full paths (the main menu fills and reads it).
  std::unique_ptr<c_string_list> recent_paths;
  // The last layer pick menu, or null; its layers, not owned.
  TPopupMenu* layer_menu = nullptr;
  std::vector<Layer*> popup_layers;

private:
  c_services& services_;
  c_app_start hooks_;
  bool plugin_manager_made_ = false;
  bool destroyed_ = false;
};

// The program's main form while it exists, else null.
TMainForm* get_main_form();
// Shows a menu of the layers at the screen point; choosing one makes it
// current. Nothing without the main form.
void popup_layer_menu(const std::vector<Layer*>& layers, int x, int y);
// The main form's canvas device context, or null without the main form.
HDC get_main_form_dc();

}  // namespace paint
