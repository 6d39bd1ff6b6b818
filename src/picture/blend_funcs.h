// The blend modes that blend plug-in libraries add: one record per function,
// built when the application loads its blend plug-in folder and kept among its
// services for the whole run (layers point at the records, and the libraries
// stay loaded as long as the records may be called).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/win_types.h"
#include "raster/blend/blend_func_data.h"

namespace paint {

// One library of the blend plug-in folder, loaded or not.
class c_blend_dll {
public:
  // Loads the library; module stays null when that fails.
  explicit c_blend_dll(const std::string& path);
  c_blend_dll(const c_blend_dll&) = delete;
  c_blend_dll& operator=(const c_blend_dll&) = delete;
  // Frees the library.
  virtual ~c_blend_dll();

  std::string path;
  HMODULE module = nullptr;
};

class c_blend_funcs {
public:
  // Loads every "*.so" of the folder in the (sorted) listing order; a missing
  // folder loads nothing.
  void load_blend_dlls(const std::string& folder);
  // Keeps the library whether or not it loaded; adds one record per mode when
  // it exports "get_blend_func_count", "get_blend_func_key",
  // "get_blend_func_name" and "blend" ("merge" may be missing).
  void load_blend_dll(const std::string& path);

  // The first record whose display name equals the text (exact, case-sensitive).
  c_blend_func_data* find_by_name(const std::string& name) const;
  // The first record whose key equals the text.
  c_blend_func_data* find_by_key(const std::string& key) const;
  // The first record whose key has at least four characters whose bytes,
  // packed as blend keys are (first in the lowest byte), equal the code.
  c_blend_func_data* find_by_code(uint32_t code) const;

  std::vector<std::unique_ptr<c_blend_func_data>> records;  // in load order
  std::vector<std::unique_ptr<c_blend_dll>> dlls;  // freed first, as declared last
};

// The same look-ups on the process's list; null without one.
c_blend_func_data* find_blend_func_by_name(const std::string& name);
c_blend_func_data* find_blend_func_by_key(const std::string& key);
c_blend_func_data* find_blend_func_by_code(uint32_t code);

}  // namespace paint
