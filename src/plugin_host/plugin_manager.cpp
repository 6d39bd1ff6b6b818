/*
 * Relays program events to the loaded plug-ins and lends the first one's panels to plug-in
 * windows. Notices arrive through a link kept in the services; it looks up the current manager on
 * each call, and the manager walks its list and calls the matching entry of each loaded plug-in
 * that set it. The global manager pointer is the shared state: the constructor sets it before
 * loading, the destructor clears it. Plug-in objects outlive the manager, which only marks them as
 * not loaded.
 */
#include "plugin_host/plugin_manager.h"

#include <memory>

#include "app/ports/plugin_panel_maker.h"
#include "base/services.h"
#include "picture/cpicture.h"
#include "platform/core/command_line.h"
#include "platform/core/debug.h"
#include "platform/core/paths.h"
#include "plugin_host/kvp_root_widget.h"
#include "plugin_host/plugin.h"
#include "raster/tiles/services.h"

namespace paint {

namespace {

NPluginManager* g_plugin_manager = nullptr;

// Every plug-in ever made. They live to the end of the process (pictures and
// the libraries keep pointers into them); this list only keeps them reachable.
std::vector<NPlugin*>& every_plugin() {
  static auto* list = new std::vector<NPlugin*>;
  return *list;
}

// Passes the notices of the senders below the host to whichever manager
// exists at the time.
class c_plugin_events_link : public c_plugin_events {
public:
  void layer_changed(int layer_id, int code) override {
    if (auto* m = get_plugin_manager()) m->on_layer_changed(layer_id, code);
  }
  void current_layer_changed(int new_id, int old_id) override {
    if (auto* m = get_plugin_manager()) m->on_current_layer_changed(new_id, old_id);
  }
  void sub_current_layer_changed(int new_id, int old_id) override {
    if (auto* m = get_plugin_manager()) m->on_sub_current_layer_changed(new_id, old_id);
  }
  void folder_state_changed(int layer_id) override {
    if (auto* m = get_plugin_manager()) m->on_folder_state_changed(layer_id);
  }
  void brush_changed(c_brush* brush, int16_t code) override {
    if (auto* m = get_plugin_manager()) m->on_brush_changed(brush, code);
  }
  void color_changed(int slot) override {
    if (auto* m = get_plugin_manager()) m->on_color_changed(slot);
  }
  void color_state_changed(int kind) override {
    if (auto* m = get_plugin_manager()) m->on_color_state_changed(kind);
  }
  void idle(int32_t deadline) override {
    if (auto* m = get_plugin_manager()) m->on_idle(deadline);
  }
  void active_pic_changed(int pic_id) override {
    if (auto* m = get_plugin_manager()) m->on_active_pic_changed(pic_id);
  }
  void state_changed(int kind) override {
    if (auto* m = get_plugin_manager()) m->on_state_changed(kind);
  }
  // Goes straight to the free function without looking for a manager, unlike the other notices.
  void hide_popups() override { hide_plugin_popups(); }
};

// Lends the first plug-in's panels to the application's plug-in windows.
class c_plugin_panel_link : public c_plugin_panel_maker {
public:
  bool has_panels() override { return first_loaded() != nullptr; }
  TWinControl* make_panel(int index) override {
    NPlugin* plugin = first_loaded();
    return plugin ? new KvpRootWidget(plugin, index) : nullptr;
  }

private:
  // The panels come from the first plug-in of the list only, when it loaded.
  static NPlugin* first_loaded() {
    // Position 0 belongs to the panel library: the constructor adds it first, and add_plugin lists
    // it even when loading fails. With only the second plug-in loaded this gives null, although
    // is_plugin_loaded() is true.
    NPluginManager* m = get_plugin_manager();
    if (!m || m->plugins.empty() || !m->plugins[0]->is_loaded()) return nullptr;
    return m->plugins[0];
  }
};

}  // namespace

bool command_line_asks_plugin_debug() {
  // Argument 0 is the program itself and ParamCount() leaves it out, so the arguments run from 1
  // up to and including the count.
  for (int i = 1; i <= ParamCount(); ++i)
    if (ParamStr(i) == "debug_kv_plus") return true;
  return false;
}

NPluginManager* get_plugin_manager() { return g_plugin_manager; }

bool is_plugin_loaded() {
  if (!g_plugin_manager) return false;
  for (NPlugin* plugin : g_plugin_manager->plugins)
    if (plugin->is_loaded()) return true;
  return false;
}

void add_plugin_events(c_services& services) {
  // A later manager reuses the link already there; it holds no manager pointer, so it needs no
  // replacing.
  if (!services.find<c_plugin_events>()) services.add<c_plugin_events>(std::make_unique<c_plugin_events_link>());
}

void add_plugin_panel_maker(c_services& services) {
  if (!services.find<c_plugin_panel_maker>())
    services.add<c_plugin_panel_maker>(std::make_unique<c_plugin_panel_link>());
}

NPluginManager::NPluginManager(plugin_load_options options) : options_(std::move(options)) {
  // Set before the loading below, so that anything called during it already finds this manager.
  g_plugin_manager = this;
  if (c_services* services = get_services()) {
    add_plugin_events(*services);
    add_plugin_panel_maker(*services);
  }
  load_plus_plugin();
  load_ex_plugin();
}

NPluginManager::~NPluginManager() {
  // A newer manager may already have taken the pointer; only the current one clears it.
  if (g_plugin_manager == this) g_plugin_manager = nullptr;
  // Windows and pictures may still hold these plug-ins; they stop being served.
  for (NPlugin* plugin : plugins) plugin->loaded = 0;
}

void NPluginManager::load_plus_plugin() {
  std::string folder = get_kv_dir();
  if (options_.debug) folder += "/plugin_debug";
  add_plugin(options_.plus_name, folder);
}

void NPluginManager::load_ex_plugin() {
  if (options_.debug) {
    dputs("skip kv_ex");
    return;
  }
  add_plugin(options_.ex_name, get_kv_dir());
}

NPlugin* NPluginManager::add_plugin(const std::string& name, const std::string& folder) {
  // The object is listed only after its constructor returns, so a notice raised during
  // construction reaches the plug-ins before it but not this one.
  auto* plugin = new NPlugin(name, folder, &factories, options_.title);
  every_plugin().push_back(plugin);
  plugins.push_back(plugin);
  return plugin;
}

// Reads the size again at every step, so a plug-in appended during the walk is visited too, and
// tests is_loaded() just before each call. Callers still test the entry pointer, since a loaded
// plug-in may leave entries unset.
template <class F>
void NPluginManager::for_each_loaded(F&& call) {
  // By index: an entry may call back into the program and raise further
  // notices before this walk returns.
  for (size_t i = 0; i < plugins.size(); ++i)
    if (plugins[i]->is_loaded()) call(*plugins[i]);
}

void NPluginManager::on_brush_changed(void* brush, int code) {
  for_each_loaded([&](NPlugin& p) {
    if (p.block.plugin_on_brush_changed) p.block.plugin_on_brush_changed(brush, code);
  });
}

void NPluginManager::on_color_state_changed(int kind) {
  for_each_loaded([&](NPlugin& p) {
    if (p.block.plugin_on_color_state_changed) p.block.plugin_on_color_state_changed(kind);
  });
}

void NPluginManager::on_color_changed(int slot) {
  for_each_loaded([&](NPlugin& p) {
    if (p.block.plugin_on_color_changed) p.block.plugin_on_color_changed(slot);
  });
}

void NPluginManager::on_idle(int32_t deadline) {
  // The entry takes the address of a 64-bit value. This local ends with on_idle, so the pointer
  // holds only during the call. A deadline of -1 stays -1 when widened.
  const int64_t wide = deadline;  // sign extension
  for_each_loaded([&](NPlugin& p) {
    if (p.block.plugin_on_idle) p.block.plugin_on_idle(&wide);
  });
}

void NPluginManager::on_active_pic_changed(int pic_id) {
  // Looked up once for the whole walk. When no picture is found the entries still receive the id
  // and only the listening is left out; a loaded plug-in without the entry is registered all the
  // same.
  CPicture* picture = find_pic(pic_id);
  for_each_loaded([&](NPlugin& p) {
    if (p.block.plugin_on_active_pic_changed) p.block.plugin_on_active_pic_changed(pic_id);
    // The picture refuses a listener it already has; nothing ever unregisters it.
    if (picture) picture->add_listener(&p);
  });
}

void NPluginManager::on_current_layer_changed(int new_id, int old_id) {
  for_each_loaded([&](NPlugin& p) {
    if (p.block.plugin_on_current_layer_changed) p.block.plugin_on_current_layer_changed(new_id, old_id);
  });
}

void NPluginManager::on_sub_current_layer_changed(int new_id, int old_id) {
  for_each_loaded([&](NPlugin& p) {
    if (p.block.plugin_on_sub_current_layer_changed) p.block.plugin_on_sub_current_layer_changed(new_id, old_id);
  });
}

void NPluginManager::on_folder_state_changed(int layer_id) {
  for_each_loaded([&](NPlugin& p) {
    if (p.block.plugin_on_folder_state_changed) p.block.plugin_on_folder_state_changed(layer_id);
  });
}

void NPluginManager::on_layer_changed(int layer_id, int code) {
  for_each_loaded([&](NPlugin& p) {
    if (p.block.plugin_on_layer_changed) p.block.plugin_on_layer_changed(layer_id, code);
  });
}

void NPluginManager::on_state_changed(int kind) {
  for_each_loaded([&](NPlugin& p) {
    if (p.block.plugin_on_state_changed) p.block.plugin_on_state_changed(kind);
  });
}

void NPluginManager::hide_popups() { hide_plugin_popups(); }

}  // namespace paint
