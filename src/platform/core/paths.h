// Paths: the program folder, the one normaliser every file call goes through,
// and the name helpers.
//
// The program writes paths with "\" as well as "/"; on disk the separator is
// "/". Every file operation normalises its path first and, when the exact path
// does not exist, looks each component up case-insensitively (ASCII folding),
// so names in settings and brush files that differ from the disk only in case
// are still found. Names containing "\" are therefore not supported, and old
// absolute paths such as "C:\..." simply do not exist.
#pragma once

#include <string>
#include <string_view>

using AnsiString = std::string;

// The folder part without a trailing separator, except for the root: "/a/b.c" →
// "/a", "/a" → "/", "b.c" → "". Both "\" and "/" separate.
AnsiString ExtractFileDir(std::string_view path);
// The folder part with its trailing separator: "/a/b.c" → "/a/", "b.c" → "".
AnsiString ExtractFilePath(std::string_view path);
// The part after the last separator.
AnsiString ExtractFileName(std::string_view path);
// The last "." of the name and what follows it ("" when the name has none).
AnsiString ExtractFileExt(std::string_view path);

// The absolute form, worked out lexically against the current folder: the path
// is normalised and "." and ".." are taken out (".." above the root stays at the
// root). The file need not exist.
AnsiString GetFullPathName(std::string_view path);
// The path with every component spelled as on disk; "" when it does not exist.
AnsiString GetLongPathName(std::string_view path);

namespace paint {

// "\" becomes "/", and runs of separators and "/./" collapse to one "/".
std::string normalize_path(std::string_view path);

// The normalised path as the file calls use it: unchanged when it exists;
// otherwise each component that is missing is replaced by the one entry of its
// folder that equals it ignoring ASCII case. Components with no such single
// match, and all after them, stay as given (so a file about to be created keeps
// its name inside the resolved folder).
std::string resolve_path(std::string_view path);

// The running executable's absolute path (/proc/self/exe resolved).
std::string module_file_name();

// The program folder: the test hooks' program_folder when set, else the folder
// of the executable; no trailing separator.
std::string get_kv_dir();

}  // namespace paint
