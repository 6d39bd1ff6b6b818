// Temporary files a save left behind.
//
// A save writes "<target>.<tag>.kvtmp" (unique_temp_file_name, file_names.h;
// earlier versions wrote "<target>.kvtmp") and renames it over the target; a
// save killed on the way leaves the temporary file, up to the size of the
// document, and nothing would ever remove it. A document save clears
// the stale ones beside its target (c_write_stream_temp), and start-up those
// in the program's settings folders and where the user's documents are saved.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace paint {

// A temporary file is stale once no save has written to it for this long: a
// save in progress writes to its file all the time. Its process may be any
// program's (a kv7 started under another name) and of any machine that
// shares the folder, so neither the program's name nor an id that is free
// here makes a fresh file stale.
inline constexpr std::chrono::minutes stale_temp_age{10};
// A tagged file whose process id no process of this machine holds
// (process_exists, sysinfo.h) is stale sooner, once unwritten this long: most
// likely a save here was killed and nothing will finish it, while a save of
// another machine under that id still writes within the minute.
inline constexpr std::chrono::minutes gone_process_temp_age{1};

// The name of the target a temporary file name of the program's own stands
// for, or "" when it is none: the target, then "." and a tag of digits, "-"
// and digits, then ".kvtmp" ("a.psd.4711-3.kvtmp" gives "a.psd"); or, as
// earlier versions named them, a target with an extension ("a.psd",
// "kv.cfg") followed by ".kvtmp" alone.
std::string_view temp_file_target(std::string_view name);
// Whether the file name is such a temporary name.
bool is_temp_file_name(std::string_view name);
// The id of the process whose save writes the temporary file of that name
// (the tag's first number), or 0 for an untagged name or one that is no
// temporary name ("a.psd.4711-3.kvtmp" gives 4711).
std::uint32_t temp_file_process(std::string_view name);

// Removes from the folder (not its subfolders) every plain file that has a
// temporary name of the program's own and is stale: it has not been written
// to for min_age, or for gone_process_temp_age (min_age when less) while its
// tag names an id no process here holds. Folders, links (never followed) and
// every other name stay. Each removal writes a debug line. Returns the number
// removed; a folder that cannot be listed removes nothing.
int remove_stale_temps(const std::string& folder, std::chrono::seconds min_age = stale_temp_age);

}  // namespace paint
