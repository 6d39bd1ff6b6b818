#include "entry/program.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "entry/ui_links.h"
#include "app/main_form.h"
#include "base/services.h"
#include "commands/cmd_info_list.h"
#include "commands/config.h"
#include "commands/execute_command.h"
#include "commands/main_menu.h"
#include "panels/contents/panel_contents.h"
#include "panels/panel_ctrls.h"
#include "panels/tool_option_objects.h"
#include "plugin_host/plugin_manager.h"
#include "platform/core/debug.h"
#include "platform/core/errors.h"
#include "platform/core/exit_guard.h"
#include "platform/gui/vcl/forms.h"
#include "script/script_host.h"
#include "sgui/ui_mgr.h"

namespace paint {

namespace {

// The program's plug-in manager, from the main form's creation to its
// destruction.
std::unique_ptr<NPluginManager> plugin_manager;
// The script host, made last at start-up and deleted first at shut-down.
std::unique_ptr<kas::n_angel_script> script_host;

}  // namespace

c_app_start program_start_hooks() {
  c_app_start hooks;
  hooks.create_plugin_manager = [](bool debug) {
    plugin_load_options options;
    options.debug = debug;
    plugin_manager = std::make_unique<NPluginManager>(options);
  };
  hooks.delete_plugin_manager = [] { plugin_manager.reset(); };
  hooks.create_settings = [](c_services& services) {
    add_config_services(services);
    // The side panels' factory makes the panel contents through it.
    add_panel_ctrl_maker(services);
    // The panel windows' contents.
    add_panel_content_maker(services);
    // New views find their tab and the application its windows through these.
    add_ui_links(services);
    // The windows' main menus, with the script host's menu scripts and the
    // plug-in windows.
    c_menu_sources menus;
    menus.menu_scripts = []() -> std::optional<std::vector<std::string>> {
      if (!kas::get_angel_script()) return std::nullopt;
      return kas::menu_script_captions();
    };
    menus.plugin_loaded = [] { return is_plugin_loaded(); };
    add_main_menu_maker(services, std::move(menus));
    // The commands reach the script host through it.
    add_script_link(services);
  };
  // The tools' option panels, which the tool option window shows.
  hooks.make_tool_option = make_tool_option_object;
  hooks.create_ui_mgr = [] { create_ui_mgr(); };
  hooks.destroy_ui_mgr = [] { destroy_ui_mgr(); };
  hooks.execute_command = [](int id) { execute_command(id); };
  hooks.is_command_enabled = [](int id) { return is_command_enabled(id); };
  hooks.command_hint = [](int id) { return command_hint(id); };
  hooks.create_script_host = [] { script_host = std::make_unique<kas::n_angel_script>(); };
  hooks.delete_script_host = [] { script_host.reset(); };
  return hooks;
}

int run_program(c_app_start hooks) {
  dputs("WinMain");
  // An exit() from a library while the program runs (the window system's,
  // when the display goes away) ends the process there and then: the
  // statics' destructors would take the form down out of order.
  const c_exit_guard exit_guard;
  std::unique_ptr<c_services> services;
  std::unique_ptr<TMainForm> form;
  // The form goes while the services it built on still exist, also when
  // start-up failed half-way.
  auto end = [&] {
    if (Application->MainForm == form.get()) Application->MainForm = nullptr;
    form.reset();
    services.reset();
  };
  try {
    services = std::make_unique<c_services>();
    Application->Initialize();
    Application->ShowMainForm = false;
    form = std::make_unique<TMainForm>(Application, *services, std::move(hooks));
    Application->MainForm = form.get();
    form->AfterConstruction();
    Application->Run();
    end();
  } catch (const Exception& e) {
    end();
    Application->ShowException(e.Message());
  } catch (...) {
    // A foreign exception is shown as one of the class library's, with no text.
    end();
    Application->ShowException("");
  }
  return 0;
}

}  // namespace paint
