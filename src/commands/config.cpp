#include "commands/config.h"

#include "app/message_box.h"
#include "base/kvconfig.h"
#include "base/layout_config.h"
#include "base/services.h"
#include "base/tool_params.h"
#include "base/ui_config.h"
#include "brush/brush_engine.h"
#include "brush/brush_settings.h"
#include "picture/undo_settings.h"
#include "platform/core/debug.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "platform/gui/gui_types.h"
#include "platform/gui/screen.h"
#include "platform/gui/vcl/dialogs.h"

namespace paint {

namespace {

constexpr int kLineEraserParam = 30560;
constexpr int kUndoLimitParam = 30003;

std::string config_path(const char* name) { return get_kv_dir() + "/config/" + name; }

// The brush code's settings, read from the registry.
class c_config_brush_settings : public c_brush_settings {
public:
  double max_brush_size() const override { return get_param_double(30520, 400.0); }
  int brush_set_count() const override { return get_param_int(30540, 10); }
  bool brush_sets_as_text() const override { return get_param_bool(30640, false); }
  bool letter_repeat() const override { return get_param_bool(30510, true); }
};

const c_config_brush_settings brush_settings_from_registry;

// A layout preset stands in for a missing layout.cfg on a large enough screen.
void load_layout_preset(c_config_file& layout) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  if (w > 1279 && h > 1023) layout.load_text(config_path("layout1280.cfg"));
  if (!layout.loaded && w > 1023 && h > 767) layout.load_text(config_path("layout1024.cfg"));
}

// Writes a store to its file; a failure at exit is logged, never thrown.
void save_store(const c_config_file* store, const std::string& path) {
  if (!store) return;
  try {
    ForceDirectories(get_kv_dir() + "/config");
    store->save_text(path);
  } catch (const std::exception& e) {
    dputs(std::string("config: ") + path + " not written: " + e.what());
  }
}

}  // namespace

c_config::c_config() = default;

c_config::~c_config() {
  set_brush_settings(nullptr);
  write_params_to_store();
  save_store(get_layout_config_file(), config_path("layout.cfg"));
  save_store(get_config_file(), config_path("kv.cfg"));
}

void c_config::load(c_services& services) {
  register_params();

  c_main_config* main_file = services.add(std::make_unique<c_main_config>());
  c_kvconfig* bin_file = services.add(std::make_unique<c_kvconfig>());
  c_layout_config* layout_file = services.add(std::make_unique<c_layout_config>());
  c_ui_config* ui_file = services.add(std::make_unique<c_ui_config>());

  bin_file->on_load_error = [](const std::string& text) { message_box(text, MB_OK); };
  main_file->load_text(config_path("kv.cfg"));
  bin_file->load_binary(get_kv_dir() + "/kvconfig/kvconfig.cfgb");
  if (!layout_file->load_text(config_path("layout.cfg"))) load_layout_preset(*layout_file);
  ui_file->load_text(config_path("ui.cfg"));

  read_params_from_store();
  set_brush_settings(&brush_settings_from_registry);
  scroll_step = 100;
}

int c_config::get_command_for_key(int, bool, bool, bool) const { return 0x8000; }

void c_config::sync_brush_engine() const {
  BrushEngine* e = get_brush_engine();
  c_b_param* p = find_b_param(kLineEraserParam);
  if (e && p) e->line_eraser = *p->target;
}

void c_config::param_set(int id) {
  if (id == kLineEraserParam) sync_brush_engine();
  if (id == kUndoLimitParam)
    if (c_undo_settings* u = get_undo_settings())
      if (c_i_param* p = find_i_param(kUndoLimitParam)) u->undo_limit = *p->target;
}

void c_config::read_params_from_store() {
  if (const c_config_file* store = get_config_file()) read_params(*store);
  if (c_undo_settings* u = get_undo_settings())
    if (c_i_param* p = find_i_param(kUndoLimitParam)) u->undo_limit = *p->target;
  sync_brush_engine();
}

void c_config::write_params_to_store() {
  c_config_file* store = get_config_file();
  if (!store) return;
  if (c_undo_settings* u = get_undo_settings())
    if (c_i_param* p = find_i_param(kUndoLimitParam)) *p->target = u->undo_limit;
  write_params(*store);
}

c_config* get_config() { return dynamic_cast<c_config*>(get_param_registry()); }

c_config* add_config_services(c_services& services) {
  auto config = std::make_unique<c_config>();
  config->load(services);
  return static_cast<c_config*>(services.add<c_param_registry>(std::move(config)));
}

}  // namespace paint
