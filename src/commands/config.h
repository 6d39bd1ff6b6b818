// The settings owner: it registers the tool parameters, loads the settings
// files into their stores and builds the command catalogue at start-up, and
// writes everything back at exit. There is one, from the application's start-up
// to its exit; nothing is written in between, so a crash loses the changes of
// the run.
//
// Files, under the program folder:
//   "config/kv.cfg"            main settings: the parameters as "n" + id,
//                              "dev_mode", and every key other parts keep there
//   "config/layout.cfg"        window, panel and dialog placement; when it is
//                              missing, "layout1280.cfg" on a screen of at
//                              least 1280 × 1024, else "layout1024.cfg" on one
//                              of at least 1024 × 768, else nothing; written
//                              to "layout.cfg" at exit in every case
//   "config/ui.cfg"            look settings, read only
//   "config/config2.cfg"       config2.h
//   "kvconfig/kvconfig.cfgb"   binary settings, read only
// A missing file leaves its store empty, so every reader gets its default.
// Files are written whole or not at all: a failure at exit leaves the previous
// file and is logged.
//
// The stores are services of their own (tool_params.h, layout_config.h,
// ui_config.h, kvconfig.h), added by load before the settings owner itself is
// added, so they outlive it; the settings owner is the services' parameter
// registry (param_registry.h), which is how code below the commands reaches
// the parameters, the scroll step and developer mode.
#pragma once

#include <memory>

#include "base/settings/param_registry.h"
#include "commands/cmd_info_list.h"
#include "commands/config2.h"

namespace paint {

class c_services;

class c_config : public c_param_registry {
public:
  c_config();
  // The exit, when load has run to its end: deletes the catalogue (which
  // writes the user shortcut file), writes the parameters into the main
  // store, saves the layout and main stores and config2.
  ~c_config() override;

  // The start-up: registers the parameters (each variable now holds its
  // default), adds the four stores to the services, loads config2, the main
  // and binary files, developer mode, the layout (or its preset) and look
  // files, reads the parameters, builds the catalogue and sets the scroll
  // step. The binary file's load errors are shown in a message box.
  void load(c_services& services);
  // The parameter table (param_table.h) with this program's labels, edition
  // and screen; 30600 is the blend loops' SIMD level variable.
  void register_params();
  // Every parameter from the main store; then the undo limit in effect takes
  // 30003's value.
  void read_params();
  // 30002 and 30003 take the undo limit in effect; then every parameter goes
  // into the main store.
  void write_params();

  // The command bound to a key combination, cmd::none when none (or no catalogue).
  int get_command_for_key(int key, bool ctrl, bool shift, bool alt) const;

  // The command catalogue; null until the end of load.
  std::unique_ptr<c_cmd_info_list> cmd_info_list;
  std::unique_ptr<c_config2> config2;

protected:
  // Setting 30003 changes the undo limit in effect too.
  void param_set(int id) override;

private:
  bool loaded_ = false;
};

// The settings owner among the services, or null.
c_config* get_config();
// Start-up: a new settings owner, loaded, added to the services with the
// application's way to the commands (add_command_host); returns it.
c_config* add_config_services(c_services& services);
// The commands' host (app/ports/command_host.h) among the services, once.
void add_command_host(c_services& services);

}  // namespace paint
