// The program's plug-in manager: made once at start-up, before the
// application object, it loads the panel plug-in library and the second
// plug-in kind, then fans the program's events out to every loaded plug-in in
// load order (panel library first).
//
// Senders below the host reach it through the notices of
// picture/ports/plugin_notify.h: the manager answers them through a c_plugin_events
// link in the services (add_plugin_events), which does nothing while no
// manager exists. A fan-out may be re-entered by a host function that a
// plug-in calls from inside an entry; the plug-in list never shrinks, so every
// walk goes by index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/edition.h"
#include "picture/ports/plugin_notify.h"
#include "plugin_host/plugin_interface.h"

namespace paint {

class KvpRootWidget;
class NPlugin;
class c_services;

// What the edition decides about the plug-ins it loads.
struct plugin_load_options {
  std::string plus_name = edition().plus_library;  // the panel library's base name
  std::string ex_name = edition().ex_library;      // the second kind's base name
  std::string title = edition().english_title;     // the version message's caption
  // Set by "debug_kv_plus" on the command line: the panel library comes from
  // "plugin_debug" and the second kind is not loaded.
  bool debug = false;
};

// True when "debug_kv_plus" is one of the program's arguments.
bool command_line_asks_plugin_debug();

class NPluginManager : public c_plugin_events {
public:
  // Becomes the program's manager, then loads the panel library and the
  // second kind from the program folder.
  explicit NPluginManager(plugin_load_options options = {});
  // Stops being the manager first (later notices do nothing); the plug-ins
  // and libraries stay, and receive no further calls.
  ~NPluginManager() override;
  NPluginManager(const NPluginManager&) = delete;
  NPluginManager& operator=(const NPluginManager&) = delete;

  void load_plus_plugin();
  void load_ex_plugin();
  // Makes the plug-in for folder/name and appends it, loaded or not.
  NPlugin* add_plugin(const std::string& name, const std::string& folder);

  // The fan-out: each calls the named entry of every loaded plug-in that set it.
  void on_brush_changed(void* brush, int code);       // entry 3
  void on_color_state_changed(int kind);              // entry 4
  void on_color_changed(int slot);                    // entry 5
  void on_idle(int32_t deadline);                     // entry 6, widened
  void on_active_pic_changed(int pic_id);             // entry 12, then listens
  void on_current_layer_changed(int new_id, int old_id);      // entry 13
  void on_sub_current_layer_changed(int new_id, int old_id);  // entry 14
  void on_folder_state_changed(int layer_id);         // entry 15
  void on_layer_changed(int layer_id, int code);      // entry 20
  void on_state_changed(int kind);                    // entry 21

  // c_plugin_events, for the senders below the host.
  void layer_changed(int layer_id, int code) override { on_layer_changed(layer_id, code); }
  void current_layer_changed(int new_id, int old_id) override { on_current_layer_changed(new_id, old_id); }
  void sub_current_layer_changed(int new_id, int old_id) override {
    on_sub_current_layer_changed(new_id, old_id);
  }
  void folder_state_changed(int layer_id) override { on_folder_state_changed(layer_id); }
  void brush_changed(c_brush* brush, int16_t code) override { on_brush_changed(brush, code); }
  void color_changed(int slot) override { on_color_changed(slot); }
  void color_state_changed(int kind) override { on_color_state_changed(kind); }
  void idle(int32_t deadline) override { on_idle(deadline); }
  void active_pic_changed(int pic_id) override { on_active_pic_changed(pic_id); }
  void state_changed(int kind) override { on_state_changed(kind); }
  void hide_popups() override;

  const plugin_load_options& options() const { return options_; }

  // The panel windows whose popup form is shown (at most the last one).
  std::vector<KvpRootWidget*> popups;
  // Every library tried, in load order; not owned (plug-ins live to the end).
  std::vector<NPlugin*> plugins;
  shared_graphics_factories factories{};

private:
  template <class F>
  void for_each_loaded(F&& call);

  plugin_load_options options_;
};

// The program's manager, or null before it is made and after it is deleted.
NPluginManager* get_plugin_manager();
// A manager exists and at least one of its plug-ins is loaded.
bool is_plugin_loaded();
// Puts the link that passes picture/ports/plugin_notify.h's notices to the manager
// into the services, unless one is there. The manager adds it itself when
// services exist at its construction; an application that makes its services
// later calls this.
void add_plugin_events(c_services& services);
// Puts the link that lends the first plug-in's panels to the application's
// plug-in windows into the services, unless one is there; the manager adds
// it beside the events link.
void add_plugin_panel_maker(c_services& services);

}  // namespace paint
