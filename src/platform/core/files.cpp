/*
 * Offers Windows-style file calls and a set of durable file operations on top of POSIX. Paths go
 * through resolve_path first, and an empty result counts as failure. A search reads the whole
 * folder at once and then hands out its entries from memory. The operations in the paint namespace
 * report failure by their result, and several ask file_step_fails first so that a test can make a
 * chosen step fail.
 */
#include "platform/core/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/paths.h"
#include "platform/core/test_hooks.h"
#include "platform/core/text.h"

using paint::resolve_path;

namespace {

// stat follows symbolic links, so a link whose target is gone counts as absent.
bool stat_path(std::string_view path, struct stat& st) {
  std::string p = resolve_path(path);
  return !p.empty() && ::stat(p.c_str(), &st) == 0;
}

// The name of the last component of a normalised path without its trailing
// separators.
std::string strip_trailing_sep(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

struct find_entry {
  std::string name;
  DWORD attributes;
  std::uint64_t size;
};

// The object behind a search handle: a sorted snapshot of the folder, and the index of the entry
// to give out next.
struct find_state {
  std::vector<find_entry> entries;
  std::size_t next = 0;
};

void fill(const find_entry& e, WIN32_FIND_DATA* data) {
  data->dwFileAttributes = e.attributes;
  // The size is split into two 32-bit halves: 5368709120 bytes gives high 1 and low 1073741824.
  data->nFileSizeHigh = static_cast<DWORD>(e.size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(e.size);
  // A longer name is cut by bytes to leave room for the terminator.
  std::size_t n = std::min(e.name.size(), static_cast<std::size_t>(MAX_PATH - 1));
  std::memcpy(data->cFileName, e.name.data(), n);
  data->cFileName[n] = '\0';
}

}  // namespace

bool FileExists(std::string_view path) {
  struct stat st;
  return stat_path(path, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(std::string_view path) {
  struct stat st;
  return stat_path(path, st) && S_ISDIR(st.st_mode);
}

bool CreateDirectory(std::string_view path) {
  std::string p = strip_trailing_sep(resolve_path(path));
  return !p.empty() && ::mkdir(p.c_str(), 0777) == 0;
}

bool ForceDirectories(std::string_view path) {
  std::string p = strip_trailing_sep(resolve_path(path));
  if (p.empty()) return false;
  if (DirectoryExists(p)) return true;
  std::string parent = ExtractFileDir(p);
  // The recursion creates missing parents from the top down; the test against p stops it where a
  // path is its own parent.
  if (!parent.empty() && parent != p && !ForceDirectories(parent)) return false;
  // The second test accepts a folder that someone else created after the check above.
  return CreateDirectory(p) || DirectoryExists(p);
}

bool DeleteFile(std::string_view path) {
  std::string p = resolve_path(path);
  return !p.empty() && ::unlink(p.c_str()) == 0;
}

// Never replaces an existing target: the kernel checks and renames in one step where the file
// system supports it. replace_file is the call that overwrites.
bool MoveFile(std::string_view from, std::string_view to) {
  std::string a = strip_trailing_sep(resolve_path(from));
  std::string b = strip_trailing_sep(resolve_path(to));
  if (a.empty() || b.empty()) return false;
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace flag: check, then rename.
  struct stat st;
  // lstat rather than stat, so that a dangling link at the target also counts as taken.
  if (::lstat(b.c_str(), &st) == 0) return false;
  return ::rename(a.c_str(), b.c_str()) == 0;
}

bool RenameFile(std::string_view from, std::string_view to) { return MoveFile(from, to); }

std::int64_t FileAge(std::string_view path) {
  struct stat st;
  if (!stat_path(path, st)) return -1;
  // Nanoseconds since the epoch: 2 s and 5 ns give 2000000005.
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// On success the caller owns the returned handle and must pass it to FindClose. When nothing
// matches, the state is freed here and there is no handle to close.
HANDLE FindFirstFile(std::string_view pattern, WIN32_FIND_DATA* data) {
  std::string p = paint::normalize_path(pattern);
  std::string dir = ExtractFileDir(p);
  std::string mask = ExtractFileName(p);
  std::string folder = dir.empty() ? std::string(".") : resolve_path(dir);
  DIR* d = ::opendir(folder.c_str());
  if (!d) return INVALID_HANDLE_VALUE;
  auto state = std::make_unique<find_state>();
  while (dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!paint::wildcard_match(mask, name)) continue;
    find_entry entry{std::string(name), FILE_ATTRIBUTE_NORMAL, 0};
    std::string full = folder + (folder.back() == '/' ? "" : "/") + entry.name;
    struct stat st;
    // A dangling link fails stat, so lstat describes the link itself and the entry keeps a size.
    if (::stat(full.c_str(), &st) == 0 || ::lstat(full.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) entry.attributes = FILE_ATTRIBUTE_DIRECTORY;
      else entry.size = static_cast<std::uint64_t>(st.st_size);
    }
    state->entries.push_back(std::move(entry));
  }
  ::closedir(d);
  if (state->entries.empty()) return INVALID_HANDLE_VALUE;
  std::sort(state->entries.begin(), state->entries.end(),
            [](const find_entry& a, const find_entry& b) {
              int c = AnsiCompareText(a.name, b.name);
              // Names that compare equal as text are ordered by their bytes, so the result does
              // not depend on the order readdir delivers.
              return c != 0 ? c < 0 : a.name < b.name;
            });
  fill(state->entries[0], data);
  state->next = 1;
  return state.release();
}

BOOL FindNextFile(HANDLE search, WIN32_FIND_DATA* data) {
  if (search == nullptr || search == INVALID_HANDLE_VALUE) return FALSE;
  auto* state = static_cast<find_state*>(search);
  if (state->next >= state->entries.size()) return FALSE;
  fill(state->entries[state->next++], data);
  return TRUE;
}

BOOL FindClose(HANDLE search) {
  if (search == nullptr || search == INVALID_HANDLE_VALUE) return FALSE;
  delete static_cast<find_state*>(search);
  return TRUE;
}

namespace paint {

// rename puts the new file in place of an existing target in one step, so other processes see
// either the old file or the new one.
bool replace_file(std::string_view from, std::string_view to) {
  if (file_step_fails(file_step::rename, from)) return false;
  std::string a = resolve_path(from);
  std::string b = resolve_path(to);
  return !a.empty() && !b.empty() && ::rename(a.c_str(), b.c_str()) == 0;
}

bool sync_file(int fd, std::string_view path) {
  if (fd < 0 || file_step_fails(file_step::sync, path)) return false;
  while (::fsync(fd) != 0)
    if (errno != EINTR) return false;
  return true;
}

// link fails when the target name exists, so this never overwrites.
bool link_file(std::string_view from, std::string_view to) {
  if (file_step_fails(file_step::link, to)) return false;
  std::string a = resolve_path(from);
  std::string b = resolve_path(to);
  return !a.empty() && !b.empty() && ::link(a.c_str(), b.c_str()) == 0;
}

// Success is reported only after the data has been written, synced and closed without error. The
// target is emptied when it is opened, and any later failure removes it, so no partial copy
// remains.
bool copy_file(std::string_view from, std::string_view to) {
  std::string a = resolve_path(from);
  std::string b = resolve_path(to);
  if (a.empty() || b.empty() || file_step_fails(file_step::copy, to)) return false;
  int in = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = ::open(b.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  std::vector<char> buffer(1 << 20);
  for (;;) {
    ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    for (ssize_t done = 0; done < n;) {
      // write may take fewer bytes than asked; done advances by what was taken and the loop sends
      // the rest.
      ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  ::close(in);
  if (ok) ok = sync_file(out, to);
  // close can report a delayed write error, so its result counts too.
  if (::close(out) != 0) ok = false;
  if (!ok) ::unlink(b.c_str());
  return ok;
}

// Only the access mode of flags is used; others, such as O_CREAT, are dropped. On failure errno
// holds the reason.
int open_regular_file(std::string_view path, int flags) {
  const std::string p = resolve_path(path);
  if (p.empty()) {
    errno = ENOENT;
    return -1;
  }
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang before its type could be
  // checked. The flag is cleared again once the file proves regular.
  const int fd = ::open(p.c_str(), (flags & O_ACCMODE) | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  int error = 0;
  if (::fstat(fd, &st) != 0) error = errno;
  else if (S_ISDIR(st.st_mode)) error = EISDIR;
  else if (!S_ISREG(st.st_mode)) error = EINVAL;
  else if (const int mode = ::fcntl(fd, F_GETFL); mode < 0 || ::fcntl(fd, F_SETFL, mode & ~O_NONBLOCK) != 0)
    error = errno;
  if (error) {
    ::close(fd);
    // Set after close, which may itself change errno.
    errno = error;
    return -1;
  }
  return fd;
}

// Syncing the folder makes its entries durable, such as a name just created by rename or link;
// syncing the file alone does not ensure that.
bool sync_folder(std::string_view path) {
  std::string p = resolve_path(path);
  if (p.empty()) return false;
  int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  while (::fsync(fd) != 0)
    if (errno != EINTR) {
      ok = false;
      break;
    }
  ::close(fd);
  return ok;
}

bool wildcard_match(std::string_view pattern, std::string_view name) {
  // This pattern also has to match names without a dot.
  if (pattern == "*.*") pattern = "*";
  // Iterative match with one backtrack point for the last "*".
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      // "?" takes a whole character, which may be several bytes.
      n += static_cast<std::size_t>(char_len(name.data() + n, name.size() - n));
    } else if (p < pattern.size() && ascii_lower(pattern[p]) == ascii_lower(name[n])) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last "*" swallows one more character and matching resumes behind it.
      // With "a*c" and "abcc", the "*" first takes nothing, then "b", then "bc", after which the
      // final "c" matches. Earlier stars need no retry, as the last one can absorb whatever they
      // could.
      p = star + 1;
      star_n += static_cast<std::size_t>(char_len(name.data() + star_n, name.size() - star_n));
      n = star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace paint
