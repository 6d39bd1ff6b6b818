/*
 * Answers each save option with a fresh read of the binary settings store, so a changed setting
 * counts from the next call. Switches and texts go through the kvconfig helpers, while numbers are
 * read together with their range.
 */
#include "base/settings/save_options.h"

#include "base/settings/kvconfig.h"

namespace paint {

namespace {

// A thumbnail or preview is never larger than the picture's longer side.
constexpr int kLargestSide = 30000;

}  // namespace

bool is_create_bak_file() { return get_kvconfig_bool("create_bak_file", true); }
std::string get_bak_file_folder() { return get_kvconfig_string("bak_file_folder", ""); }
bool is_create_thumbnail() { return get_kvconfig_bool("create_thumbnail", false); }
std::string get_thumbnail_folder() { return get_kvconfig_string("thumbnail_folder", ""); }
// A stored 0 answers 1 and 50000 answers 30000, so the size is always at least one pixel.
int get_thumbnail_size() { return config_get_int_in(get_kvconfig(), "thumbnail_size", 100, 1, kLargestSide); }
bool is_create_preview() { return get_kvconfig_bool("create_preview", false); }
std::string get_preview_file_format() { return get_kvconfig_string("preview_file_format", "jpg"); }
std::string get_preview_folder() { return get_kvconfig_string("preview_folder", ""); }
int get_preview_size() { return config_get_int_in(get_kvconfig(), "preview_size", 100, 1, kLargestSide); }
int get_preview_jpg_quality() { return config_get_int_in(get_kvconfig(), "preview_jpg_quality", 90, 0, 100); }

}  // namespace paint
