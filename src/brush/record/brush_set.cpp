#include "brush/record/brush_set.h"

#include "base/settings/config_file.h"
#include "brush/record/brush.h"
#include "brush/record/brush_config.h"
#include "brush/brush_settings.h"
#include "platform/core/files.h"

namespace paint {

std::string brush_key_prefix(int i) { return "brush[" + std::to_string(i) + "]"; }

c_brush_set::c_brush_set(int count) : store(std::make_unique<c_config_file>(0)) {
  for (int i = 0; i < count; i++) brushes.push_back(std::make_unique<c_custom_brush>());
}

c_brush_set::~c_brush_set() = default;

void c_brush_set::load(const std::string& path) {
  if (!get_brush_sets_as_text() && FileExists(path + "b"))
    store->load_binary(path + "b");
  else
    store->load_text(path);
  name = store->get_string("name", "");
  tool = store->get_string("tool", "");
  for (size_t i = 0; i < brushes.size(); i++) load_custom_brush(*store, brush_key_prefix(int(i)), *brushes[i]);
}

void c_brush_set::save(const std::string& path) {
  store->set_string("name", name);
  store->set_string("tool", tool);
  for (size_t i = 0; i < brushes.size(); i++) save_custom_brush(*store, brush_key_prefix(int(i)), *brushes[i]);
  if (get_brush_sets_as_text())
    store->save_text(path);
  else
    store->save_binary(path + "b");
}

}  // namespace paint
