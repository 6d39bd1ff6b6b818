/*
 * Loads and saves one display setting in its own file, through a single exchange routine that
 * serves both directions, so the key is spelled once.
 */
#include "commands/config2.h"

#include "base/settings/config_file.h"
#include "platform/core/paths.h"

namespace paint {

namespace {

std::string config2_path() { return get_kv_dir() + "/config/config2.cfg"; }

}  // namespace

void c_config2::exchange(c_config_file& store) { store.exchange_int("layer_opacity_display", layer_opacity_display); }

void c_config2::load() {
  c_config_file store;
  store.load_text(config2_path());
  exchange(store);
}

void c_config2::save() {
  c_config_file store;
  // Must precede exchange, which would otherwise read from the empty store.
  store.save_mode = true;
  exchange(store);
  store.save_text(config2_path());
}

}  // namespace paint
