// Names derived from file paths. "\" and "/" both separate; the results use
// the path's own separators except where the file system is asked (full and
// long paths), which answer with "/".
#pragma once

#include <string>
#include <string_view>

namespace paint {

// The name after the last separator up to its first ".": "C:\a\b.c.d" → "b".
std::string get_file_title(std::string_view path);
// The name a document or settings file is written under before it replaces
// the target: the path followed by ".kvtmp".
std::string temp_file_name(std::string_view path);
// The temporary name a write of the path uses: one no other write uses at the
// same time, in this process or another, so two saves of one file at once
// never share their file. The path, "." and a tag of the process and the
// write (its id and a count), then ".kvtmp": "a.kvi.4711-3.kvtmp". The stale
// temporary files' sweep (stale_temps.h) knows this form.
std::string unique_temp_file_name(std::string_view path);
// The name the previous file keeps when it is replaced: the path followed by
// ".bak".
std::string backup_file_name(std::string_view path);
// The absolute path, worked out against the current folder.
std::string get_full_path(std::string_view path);
// The path rebuilt component by component with each name as stored on disk.
// Components that do not exist keep the spelling given.
std::string get_long_path(std::string_view path);

// A window hook that does nothing.
void empty_window_hook(void* window, bool flag);

}  // namespace paint
