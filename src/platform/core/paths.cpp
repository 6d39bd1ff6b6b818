/*
 * Handles paths partly as text and partly against the disk. The name helpers, normalize_path and
 * GetFullPathName work on the characters (the last also asks for the current folder), while
 * resolve_path and GetLongPathName look at folder entries to settle differences in case.
 * GetFullPathName and resolve_path normalise before splitting, because split_components divides
 * only at "/". The program folder comes from the test hook or from the executable's path, which is
 * read once and kept.
 */
#include "platform/core/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/core/test_hooks.h"
#include "platform/core/text.h"

namespace {

bool is_sep(char c) { return c == '/' || c == '\\'; }

std::size_t last_sep(std::string_view path) {
  std::size_t i = path.size();
  while (i > 0) {
    if (is_sep(path[i - 1])) return i - 1;
    --i;
  }
  return std::string_view::npos;
}

// lstat does not follow a final symbolic link, so a link whose target is gone still counts as
// existing.
bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> split_components(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The single entry of folder dir whose name equals name ignoring ASCII case;
// "" when there is none or more than one.
std::string unique_case_match(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::string();
  std::string found;
  int count = 0;
  while (dirent* e = ::readdir(d)) {
    if (SameText(e->d_name, name)) {
      found = e->d_name;
      ++count;
    }
  }
  ::closedir(d);
  // With both "Brush" and "brush" in the folder, a request for "BRUSH" is ambiguous and counts as
  // no match.
  return count == 1 ? found : std::string();
}

}  // namespace

AnsiString ExtractFileDir(std::string_view path) {
  std::size_t i = last_sep(path);
  if (i == std::string_view::npos) return AnsiString();
  if (i == 0) return AnsiString(path.substr(0, 1));  // the root keeps its separator
  return AnsiString(path.substr(0, i));
}

AnsiString ExtractFilePath(std::string_view path) {
  std::size_t i = last_sep(path);
  return i == std::string_view::npos ? AnsiString() : AnsiString(path.substr(0, i + 1));
}

AnsiString ExtractFileName(std::string_view path) {
  std::size_t i = last_sep(path);
  return AnsiString(i == std::string_view::npos ? path : path.substr(i + 1));
}

AnsiString ExtractFileExt(std::string_view path) {
  // Cutting down to the name first keeps folder dots out: "a.b/c" has no extension.
  std::string name = ExtractFileName(path);
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? AnsiString() : name.substr(dot);
}

AnsiString GetFullPathName(std::string_view path) {
  std::string p = paint::normalize_path(path);
  if (p.empty() || p[0] != '/') {
    char cwd[PATH_MAX];
    std::string base = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
    p = base + "/" + p;
  }
  std::vector<std::string> out;
  for (std::string& part : split_components(p)) {
    if (part == ".") continue;
    if (part == "..") {
      // The preceding name is dropped without consulting the disk, so a symbolic link there is not
      // followed.
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.push_back(std::move(part));
  }
  std::string r;
  for (const std::string& part : out) {
    r.push_back('/');
    r += part;
  }
  if (r.empty()) r.push_back('/');
  // Splitting lost any trailing separator. The original path is tested, so "\" counts too, and the
  // root is left out to avoid "//".
  if (!path.empty() && is_sep(path.back()) && r != "/") r += "/";
  return r;
}

AnsiString GetLongPathName(std::string_view path) {
  std::string p = paint::resolve_path(path);
  return exists(p) ? p : AnsiString();
}

namespace paint {

std::string normalize_path(std::string_view path) {
  std::string r;
  r.reserve(path.size());
  for (char c : path) {
    if (c == '\\') c = '/';
    // The test looks at the output, so in "/a/.//b" the second "/" is still dropped after "/./"
    // has collapsed.
    if (c == '/' && !r.empty() && r.back() == '/') continue;
    r.push_back(c);
    // "/./" collapses to "/": drop the "." once the following separator comes.
    if (c == '/' && r.size() >= 3 && r[r.size() - 2] == '.' && r[r.size() - 3] == '/')
      r.resize(r.size() - 2);
  }
  return r;
}

std::string resolve_path(std::string_view path) {
  std::string p = normalize_path(path);
  if (p.empty() || exists(p)) return p;
  bool absolute = p[0] == '/';
  bool trailing = p.size() > 1 && p.back() == '/';
  std::vector<std::string> parts = split_components(p);
  std::string r = absolute ? "/" : "";
  bool resolving = true;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string name = parts[i];
    if (resolving && name != "." && name != "..") {
      // r already holds the corrected spelling of the earlier folders. If only "/data" exists,
      // "/Data/new.txt" has "Data" replaced by "data", finds no match for "new.txt" and yields
      // "/data/new.txt".
      std::string candidate = r + name;
      if (!exists(candidate)) {
        std::string match = unique_case_match(r.empty() ? "." : r, name);
        // From here on the components are copied without lookups, since the folder that would hold
        // them was not found.
        if (match.empty()) resolving = false;
        else name = match;
      }
    }
    r += name;
    if (i + 1 < parts.size()) r += "/";
  }
  if (trailing) r += "/";
  return r;
}

std::string module_file_name() {
  static const std::string name = [] {
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length. A
    // failure gives "", which is kept for later calls too.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
  }();
  return name;
}

std::string get_kv_dir() {
  // The hook is consulted on each call, so unlike the executable's path a change to it shows at
  // the next call.
  const std::string& hook = test_hooks().program_folder;
  if (!hook.empty()) return hook;
  return ExtractFileDir(module_file_name());
}

}  // namespace paint
