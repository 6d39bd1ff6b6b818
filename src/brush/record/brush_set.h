// A brush set: a named row of 40 stored brushes, kept in one settings file.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace paint {

class c_config_file;
class c_custom_brush;

class c_brush_set {
public:
  explicit c_brush_set(int count);
  virtual ~c_brush_set();
  c_brush_set(const c_brush_set&) = delete;
  c_brush_set& operator=(const c_brush_set&) = delete;

  // Reads path + "b" in the binary form when brushes are not saved as text and
  // that file exists, else path in the text form (a missing file leaves the
  // defaults); then the name, the tool and every brush "brush[i]".
  void load(const std::string& path);
  // Writes the name, the tool and every brush into the store, then path in the
  // text form when brushes are saved as text, else path + "b" in the binary form.
  // Keys of the store that are not rewritten stay in the file.
  void save(const std::string& path);

  std::string name;
  std::string tool;
  std::vector<std::unique_ptr<c_custom_brush>> brushes;
  std::unique_ptr<c_config_file> store;
};

// "brush[" + i + "]"
std::string brush_key_prefix(int i);

}  // namespace paint
