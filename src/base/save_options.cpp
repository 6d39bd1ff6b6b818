/*
 * Typed readers for the backup, thumbnail and preview choices. Nothing is cached here, so each
 * call goes to kvconfig again. Each passes its own literal along with the key, which keeps the two
 * together in one place, such as preview_jpg_quality and 90.
 */
#include "base/save_options.h"

#include "base/kvconfig.h"

namespace paint {

bool is_create_bak_file() { return get_kvconfig_bool("create_bak_file", true); }
std::string get_bak_file_folder() { return get_kvconfig_string("bak_file_folder", ""); }
bool is_create_thumbnail() { return get_kvconfig_bool("create_thumbnail", false); }
std::string get_thumbnail_folder() { return get_kvconfig_string("thumbnail_folder", ""); }
int get_thumbnail_size() { return get_kvconfig_int("thumbnail_size", 100); }
bool is_create_preview() { return get_kvconfig_bool("create_preview", false); }
std::string get_preview_file_format() { return get_kvconfig_string("preview_file_format", "jpg"); }
std::string get_preview_folder() { return get_kvconfig_string("preview_folder", ""); }
int get_preview_size() { return get_kvconfig_int("preview_size", 100); }
int get_preview_jpg_quality() { return get_kvconfig_int("preview_jpg_quality", 90); }

}  // namespace paint
