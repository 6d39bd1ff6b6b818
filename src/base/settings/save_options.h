// The save options of the binary settings file ("kvconfig.cfgb"): backups of
// replaced documents, and the thumbnail and preview written after a PSD save.
// Each answers its default while there is no binary settings store.
#pragma once

#include <string>

namespace paint {

// "create_bak_file" (true): keep the replaced file as "<name>.bak".
bool is_create_bak_file();
// "bak_file_folder" (empty: beside the document).
std::string get_bak_file_folder();
// "create_thumbnail" (false), "thumbnail_folder" (empty: beside the document),
// "thumbnail_size" (100, the longest side). The sizes are held to 1 … 30000,
// the largest picture's side, and the quality to 0 … 100.
bool is_create_thumbnail();
std::string get_thumbnail_folder();
int get_thumbnail_size();
// "create_preview" (false), "preview_file_format" ("jpg"), "preview_folder"
// (empty: the document's folder), "preview_size" (100),
// "preview_jpg_quality" (90).
bool is_create_preview();
std::string get_preview_file_format();
std::string get_preview_folder();
int get_preview_size();
int get_preview_jpg_quality();

}  // namespace paint
