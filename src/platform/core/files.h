// Files and folders, with the results Windows gives.
//
// Every call normalises and resolves its paths first (paths.h), so "\" and
// case differences are accepted everywhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/win_types.h"

using AnsiString = std::string;

// A file or anything else that is not a folder.
bool FileExists(std::string_view path);
bool DirectoryExists(std::string_view path);

// One level: false when the folder already exists or its parent is missing.
bool CreateDirectory(std::string_view path);
// Every missing level; true when the folder exists afterwards. "" is false.
bool ForceDirectories(std::string_view path);
// A file (not a folder); false when it is missing.
bool DeleteFile(std::string_view path);
// Renames a file or folder; fails when the target exists, as on Windows.
bool MoveFile(std::string_view from, std::string_view to);
bool RenameFile(std::string_view from, std::string_view to);

// Last modification time in nanoseconds since 1970, -1 when the file is
// missing. Only for comparing two files' ages.
std::int64_t FileAge(std::string_view path);

// Folder listing with a wildcard in the last component: "*" any run, "?" one
// character, compared ignoring ASCII case ("*.bmp" finds "X.BMP"); "*.*" means
// every name. Every entry is listed (hidden dot names too) except "." and "..";
// the results come sorted ignoring case, so a listing is the same on every
// machine.
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

struct WIN32_FIND_DATA {
  DWORD dwFileAttributes;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  char cFileName[MAX_PATH];  // the name only, NUL-terminated
};

// INVALID_HANDLE_VALUE when nothing matches (or the folder is missing).
HANDLE FindFirstFile(std::string_view pattern, WIN32_FIND_DATA* data);
BOOL FindNextFile(HANDLE search, WIN32_FIND_DATA* data);
BOOL FindClose(HANDLE search);

namespace paint {

// Replaces the target by the file in one atomic step (rename(2)); the way a
// finished save takes the place of the old file.
bool replace_file(std::string_view from, std::string_view to);
// Writes the folder's entries through to the disk, so that a rename or a
// new file in it survives a crash; false when it cannot.
bool sync_folder(std::string_view path);
// Writes an open file's data through to the disk; false when the system
// reports that it could not. path names the file for the test hooks.
bool sync_file(int fd, std::string_view path);
// Gives the file a second name (a hard link); false when the new name exists
// or the file system cannot link there (another device, no links).
bool link_file(std::string_view from, std::string_view to);
// Copies the file's bytes to a new file (replacing one of that name) and
// syncs it; on any failure the new file is removed and false returned.
bool copy_file(std::string_view from, std::string_view to);

// Opens a regular file (links followed) with the open flags (O_RDONLY,
// O_WRONLY or O_RDWR, no O_CREAT); the descriptor (close-on-exec), or -1 with
// errno set: EISDIR for a folder, EINVAL for anything else that is not a
// regular file. The open never waits: a named pipe would hold open() until a
// writer came, so the file is opened non-blocking and looked at through its
// descriptor (no window for another file to take its name between the look
// and the open); a regular file then gets its blocking mode back.
int open_regular_file(std::string_view path, int flags);

// Whether name matches the wildcard pattern as FindFirstFile matches.
bool wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace paint
