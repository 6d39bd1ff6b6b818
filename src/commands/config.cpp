/*
 * Brings the program's settings up at start-up and writes them back at exit. load registers the
 * parameters, gives the stores to the services, fills them from the files and then copies the
 * stored values into the parameters. The destructor runs the other way: parameters go into the
 * main store first, and the stores are then saved. The undo limit lives both in a parameter and in
 * the undo settings, so reading pushes it one way and writing pulls it back.
 */
#include "commands/config.h"

#include "app/services/message_box.h"
#include "base/edition.h"
#include "base/ids/cmd_ids.h"
#include "base/settings/kvconfig.h"
#include "base/settings/layout_config.h"
#include "base/settings/param_table.h"
#include "base/services.h"
#include "base/settings/tool_params.h"
#include "base/settings/ui_config.h"
#include "picture/ports/mode_flags.h"
#include "picture/undo/undo_settings.h"
#include "platform/core/debug.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "platform/gui/gui_types.h"
#include "platform/gui/screen.h"
#include "platform/gui/vcl/dialogs.h"
#include "raster/simd_level.h"

namespace paint {

namespace {

constexpr int undo_limit_param = 30003;
constexpr int undo_limit_copy_param = 30002;

std::string config_path(const char* name) { return get_kv_dir() + "/config/" + name; }

// A layout preset stands in for a missing layout.cfg on a large enough screen.
void load_layout_preset(c_config_file& layout) {
  // A 1366 × 768 screen fails the first test on height and takes the smaller preset. The loaded
  // test also gives a large screen the smaller preset when the larger one did not load.
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  if (w > 1279 && h > 1023) layout.load_text(config_path("layout1280.cfg"));
  if (!layout.loaded && w > 1023 && h > 767) layout.load_text(config_path("layout1024.cfg"));
}

// A failure at exit is logged, never thrown; the file keeps its previous
// contents.
template <class F>
void write_at_exit(const std::string& what, F&& write) {
  try {
    ForceDirectories(get_kv_dir() + "/config");
    write();
  } catch (const std::exception& e) {
    dputs("config: " + what + " not written: " + e.what());
  }
}

void save_store(const c_config_file* store, const std::string& path) {
  if (store) write_at_exit(path, [&] { store->save_text(path); });
}

}  // namespace

c_config::c_config() = default;

c_config::~c_config() {
  if (!loaded_) return;  // a start-up that failed half-way must not overwrite the user's files
  // Reset by hand because member destruction would come only after the files below are saved.
  cmd_info_list.reset();
  // Must come before the main store is saved, or kv.cfg would get the values from before this
  // run's changes.
  write_params();
  save_store(get_layout_config_file(), config_path("layout.cfg"));
  save_store(get_config_file(), config_path("kv.cfg"));
  if (config2) write_at_exit("config2.cfg", [this] { config2->save(); });
  config2.reset();
}

void c_config::load(c_services& services) {
  register_params();

  c_main_config* main_file = services.add(std::make_unique<c_main_config>());
  c_kvconfig* bin_file = services.add(std::make_unique<c_kvconfig>());
  c_layout_config* layout_file = services.add(std::make_unique<c_layout_config>());
  c_ui_config* ui_file = services.add(std::make_unique<c_ui_config>());

  config2 = std::make_unique<c_config2>();
  config2->load();

  main_file->load_text(config_path("kv.cfg"));
  // Set before load_binary, so that errors from that very load reach the user.
  bin_file->on_load_error = [](const std::string& text) { message_box(text, MB_OK); };
  bin_file->load_binary(get_kv_dir() + "/kvconfig/kvconfig.cfgb");
  dev_mode = main_file->get_int("dev_mode", 0) != 0;
  if (!layout_file->load_text(config_path("layout.cfg"))) load_layout_preset(*layout_file);
  ui_file->load_text(config_path("ui.cfg"));

  // The stored undo limit goes into the undo settings, which must be there
  // to take it.
  add_undo_settings(services);
  read_params();
  cmd_info_list = std::make_unique<c_cmd_info_list>();
  scroll_step = 100;
  loaded_ = true;
}

void c_config::register_params() {
  c_param_env env;
  env.english = ui_language_english();
  env.grey_edition = edition().grey_mode;
  env.screen_width = GetSystemMetrics(SM_CXSCREEN);
  env.screen_height = GetSystemMetrics(SM_CYSCREEN);
  register_table(env);
  bind_i_param(simd_level_param_id, &simd_level);
}

void c_config::read_params() {
  if (const c_config_file* store = get_config_file()) read_from(*store);
  // Called even when there is no main store, so that the undo settings still receive the
  // parameter's registered value.
  param_set(undo_limit_param);
}

void c_config::write_params() {
  // The undo settings are the authority here: a limit changed there during the run replaces both
  // parameters before they are stored. Without undo settings the parameters keep their own values.
  if (const c_undo_settings* u = get_undo_settings())
    for (int id : {undo_limit_copy_param, undo_limit_param})
      if (c_i_param* p = find_i_param(id)) *p->target = u->undo_limit;
  if (c_config_file* store = get_config_file()) write_to(*store);
}

int c_config::get_command_for_key(int key, bool ctrl, bool shift, bool alt) const {
  if (!cmd_info_list) return cmd::none;
  c_key_mods mods;
  mods.alt = alt ? 1 : 0;
  mods.shift = shift ? 1 : 0;
  mods.ctrl = ctrl ? 1 : 0;
  const c_cmd_info* info = cmd_info_list->find_by_shortcut(mods.word(), key);
  return info ? info->id : cmd::none;
}

void c_config::param_set(int id) {
  if (id != undo_limit_param) return;
  c_undo_settings* u = get_undo_settings();
  c_i_param* p = find_i_param(undo_limit_param);
  if (u && p) u->undo_limit = *p->target;
}

// The cast gives null both when no registry is there and when the registry is of another type.
c_config* get_config() { return dynamic_cast<c_config*>(get_param_registry()); }

c_config* add_config_services(c_services& services) {
  auto config = std::make_unique<c_config>();
  // Loaded before it is added, so get_config does not find this object while load runs. If load
  // throws, the object is destroyed with loaded_ still false and writes nothing.
  config->load(services);
  auto* added = static_cast<c_config*>(services.add<c_param_registry>(std::move(config)));
  add_command_host(services);
  return added;
}

}  // namespace paint
