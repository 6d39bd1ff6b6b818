// The settings owner: it registers the tool parameters, loads the settings
// files into their stores at start-up and writes them back at exit.
//
// Files, under the program folder:
//   "config/kv.cfg"            main settings: the parameters as "n" + id and
//                              every key other parts keep there
//   "config/layout.cfg"        window, panel and dialog placement (the presets
//                              "layout1280.cfg" and "layout1024.cfg" stand in
//                              when it is missing, by screen size)
//   "config/ui.cfg"            look settings, read only
//   "kvconfig/kvconfig.cfgb"   binary settings, read only
// A missing file leaves its store empty, so every reader gets its default. The
// stores are services (tool_params.h, layout_config.h, ui_config.h,
// kvconfig.h); the settings owner is the services' parameter registry
// (param_registry.h).
#pragma once

#include "base/param_registry.h"

namespace paint {

class c_cmd_info_list;
class c_services;

class c_config : public c_param_registry {
public:
  c_config();
  // The exit: writes the parameters into the main store, then the layout and
  // main stores to their files.
  ~c_config() override;

  // The start-up: registers the parameters (each variable now holds its
  // default), adds the four stores to the services and loads their files,
  // reads the parameters from the main store and makes the brush code read its
  // settings from here. The settings owner itself is added to the services
  // after this (add_config_services), so that the stores outlive it.
  void load(c_services& services);
  // The parameter table, in registration order.
  void register_params();

  // The command bound to a key combination; 0x8000 when none (no key table
  // yet).
  int get_command_for_key(int key, bool ctrl, bool shift, bool alt) const;
  // Hands the line-eraser switch (parameter 30560) to the brush engine, when
  // there is one; the registry does it whenever it sets the parameter.
  void sync_brush_engine() const;

  c_cmd_info_list* cmd_info_list = nullptr;  // the command catalogue (not built yet)
  // Window pixels the view's scroll commands move by; 100 once loaded.
  int scroll_step = 0;

protected:
  void param_set(int id) override;

private:
  // The undo limit in effect follows parameter 30003 in both directions.
  void read_params_from_store();
  void write_params_to_store();
};

// The settings owner among the services, or null.
c_config* get_config();
// Start-up: a new settings owner, loaded, added to the services; returns it.
c_config* add_config_services(c_services& services);

}  // namespace paint
