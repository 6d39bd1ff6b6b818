/*
 * Loads blend plug-in libraries and makes their functions findable by name, key or packed code.
 * load_blend_dlls lists a folder and load_blend_dll turns each library into records holding its
 * function pointers, so a library must stay loaded while its records may be called. The free
 * functions at the end run the same searches on the c_blend_funcs found among the services, and
 * give null when there is none.
 */
#include "picture/blend_funcs.h"

#include "base/services.h"
#include "platform/core/files.h"
#include "platform/core/legacy_text.h"
#include "platform/core/library.h"
#include "raster/blend/blend_key.h"

namespace paint {

c_blend_dll::c_blend_dll(const std::string& p) : path(p), module(LoadLibraryEx(p.c_str(), nullptr, 0)) {}

c_blend_dll::~c_blend_dll() { FreeLibrary(module); }

void c_blend_funcs::load_blend_dlls(const std::string& folder) {
  WIN32_FIND_DATA found;
  HANDLE search = FindFirstFile(folder + "/*" + kLibExt, &found);
  if (search == INVALID_HANDLE_VALUE) return;
  // The names are collected and the search is closed before any library is loaded, so no plug-in
  // code runs while the folder is being listed.
  std::vector<std::string> names;
  do {
    names.emplace_back(found.cFileName);
  } while (FindNextFile(search, &found));
  FindClose(search);
  for (const std::string& name : names) load_blend_dll(folder + "/" + name);
}

namespace {

// A library's text: UTF-8 kept, anything else read as legacy text; null is empty.
std::string library_text(const char* text) {
  return text ? decode_legacy_text(text) : std::string();
}

}  // namespace

void c_blend_funcs::load_blend_dll(const std::string& path) {
  dlls.push_back(std::make_unique<c_blend_dll>(path));
  HMODULE module = dlls.back()->module;
  if (!module) return;
  auto count_fn = reinterpret_cast<get_blend_func_count_fn>(GetProcAddress(module, "get_blend_func_count"));
  auto key_fn = reinterpret_cast<get_blend_func_key_fn>(GetProcAddress(module, "get_blend_func_key"));
  auto name_fn = reinterpret_cast<get_blend_func_name_fn>(GetProcAddress(module, "get_blend_func_name"));
  auto blend = reinterpret_cast<blend_plugin_blend_fn>(GetProcAddress(module, "blend"));
  auto merge = reinterpret_cast<blend_plugin_merge_fn>(GetProcAddress(module, "merge"));
  // Nothing is called until these four exports are known to exist; merge is left out of the test,
  // so a record's merge can be null.
  if (!count_fn || !key_fn || !name_fn || !blend) return;
  int n = count_fn();
  for (int i = 0; i < n; i++) {
    auto record = std::make_unique<c_blend_func_data>();
    // All records of one library share the same blend and merge pointers, and the index tells its
    // modes apart. It restarts at 0 for each library: two libraries with 3 and 2 modes give 0, 1,
    // 2, 0, 1.
    record->index = i;
    record->key = library_text(key_fn(i));
    // Short keys are padded so they can be stored as four characters; a key
    // of one character stays as it is and can only be found as text.
    if (record->key.size() == 2 || record->key.size() == 3) record->key.resize(4, ' ');
    record->name = library_text(name_fn(i));
    record->blend = blend;
    record->merge = merge;
    // Each record is allocated separately, so pointers returned by the look-ups stay valid when
    // the vector grows.
    records.push_back(std::move(record));
  }
}

c_blend_func_data* c_blend_funcs::find_by_name(const std::string& name) const {
  for (const auto& record : records)
    if (record->name == name) return record.get();
  return nullptr;
}

// Compares with the stored, padded key: a library's "ab" is found as "ab" followed by two spaces,
// not as "ab". When two libraries give the same key, the one loaded earlier wins.
c_blend_func_data* c_blend_funcs::find_by_key(const std::string& key) const {
  for (const auto& record : records)
    if (record->key == key) return record.get();
  return nullptr;
}

c_blend_func_data* c_blend_funcs::find_by_code(uint32_t code) const {
  for (const auto& record : records) {
    const std::string& k = record->key;
    // The size test protects k[3] and passes over one-character and empty keys. Only the first
    // four bytes count, so a longer key matches on its beginning.
    if (k.size() >= 4 && make_blend_key(k[0], k[1], k[2], k[3]) == code) return record.get();
  }
  return nullptr;
}

namespace {

c_blend_funcs* process_blend_funcs() {
  c_services* services = get_services();
  return services ? services->find<c_blend_funcs>() : nullptr;
}

}  // namespace

c_blend_func_data* find_blend_func_by_name(const std::string& name) {
  c_blend_funcs* funcs = process_blend_funcs();
  return funcs ? funcs->find_by_name(name) : nullptr;
}

c_blend_func_data* find_blend_func_by_key(const std::string& key) {
  c_blend_funcs* funcs = process_blend_funcs();
  return funcs ? funcs->find_by_key(key) : nullptr;
}

c_blend_func_data* find_blend_func_by_code(uint32_t code) {
  c_blend_funcs* funcs = process_blend_funcs();
  return funcs ? funcs->find_by_code(code) : nullptr;
}

}  // namespace paint
