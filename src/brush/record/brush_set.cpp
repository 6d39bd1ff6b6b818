/*
 * Moves a row of brushes between memory and one settings file by way of the set's store. Loading
 * fills the store, then the brushes under their indexed prefixes; saving goes the other way
 * through the same prefixes. A failed binary read leaves a path and a snapshot behind, which a
 * later save to that path checks before it writes.
 */
#include "brush/record/brush_set.h"

#include "base/settings/config_file.h"
#include "brush/ports/brush_env.h"
#include "brush/record/brush.h"
#include "brush/record/brush_config.h"
#include "brush/brush_settings.h"
#include "platform/core/files.h"

namespace paint {

std::string brush_key_prefix(int i) { return "brush[" + std::to_string(i) + "]"; }

std::string brush_set_file(const std::string& path) { return get_brush_sets_as_text() ? path : path + "b"; }

c_brush_set::c_brush_set(int count) : store(std::make_unique<c_config_file>(0)) {
  for (int i = 0; i < count; i++) brushes.push_back(std::make_unique<c_custom_brush>());
}

c_brush_set::~c_brush_set() = default;

bool c_brush_set::load(const std::string& path) {
  // Stays true for the text form, since only the binary reader's result is taken.
  bool read = true;
  if (!get_brush_sets_as_text() && FileExists(path + "b"))
    read = store->load_binary(path + "b");
  else
    store->load_text(path);
  name = store->get_string("name", "");
  tool = store->get_string("tool", "");
  for (size_t i = 0; i < brushes.size(); i++) load_custom_brush(*store, brush_key_prefix(int(i)), *brushes[i]);
  unread_path_.clear();
  as_read_.clear();
  if (!read) {
    unread_path_ = path;
    // Taken after the brushes are filled, so it holds whatever the partial read left in them.
    as_read_ = saved_form();
  }
  return read;
}

// Builds in a fresh store, so leftover keys of the set's own store stay out of the comparison.
std::map<std::string, std::string> c_brush_set::saved_form() const {
  c_config_file form(0);
  form.set_string("name", name);
  form.set_string("tool", tool);
  for (size_t i = 0; i < brushes.size(); i++) save_custom_brush(form, brush_key_prefix(int(i)), *brushes[i]);
  std::map<std::string, std::string> out;
  for (const auto& [key, item] : form.items()) out.emplace(key, item.value);
  return out;
}

void c_brush_set::save(const std::string& path) {
  if (!unread_path_.empty() && path == unread_path_ && saved_form() == as_read_) {
    brush_debug(("brush set left unwritten, its file failed to read: " + path).c_str());
    return;
  }
  store->set_string("name", name);
  store->set_string("tool", tool);
  for (size_t i = 0; i < brushes.size(); i++) save_custom_brush(*store, brush_key_prefix(int(i)), *brushes[i]);
  if (get_brush_sets_as_text())
    store->save_text(brush_set_file(path));
  else
    store->save_binary(brush_set_file(path));
  // Reached only when the write did not throw, so a failed save keeps the guard.
  unread_path_.clear();
  as_read_.clear();
}

}  // namespace paint
