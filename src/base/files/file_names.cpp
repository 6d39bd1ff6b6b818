/*
 * Builds file titles, backup names and temporary names by text alone, and asks the platform layer
 * for full and long paths. Both kinds of temporary name get their suffix from temp_file_name.
 */
#include "base/files/file_names.h"

#include <atomic>
#include <cstdint>

#include "platform/core/paths.h"
#include "platform/core/sysinfo.h"

namespace paint {

std::string get_file_title(std::string_view path) {
  std::size_t start = path.find_last_of("\\/");
  start = start == std::string_view::npos ? 0 : start + 1;
  std::string_view name = path.substr(start);
  // A name without a dot is kept whole; one starting with a dot gives an empty title.
  return std::string(name.substr(0, name.find('.')));
}

std::string temp_file_name(std::string_view path) { return std::string(path) + ".kvtmp"; }

std::string unique_temp_file_name(std::string_view path) {
  // The atomic count separates writes on different threads, the process id those of different
  // processes.
  static std::atomic<std::uint32_t> writes{0};
  const std::uint32_t write = ++writes;
  return temp_file_name(std::string(path) + "." + std::to_string(GetCurrentProcessId()) + "-" +
                        std::to_string(write));
}

std::string backup_file_name(std::string_view path) { return std::string(path) + ".bak"; }

std::string get_full_path(std::string_view path) { return GetFullPathName(path); }

std::string get_long_path(std::string_view path) {
  std::string p = normalize_path(path);
  std::string folder = ExtractFileDir(p);
  if (p.empty() || folder == p) return p;  // a root
  // The parent is resolved first; the recursion ends at a root or a bare name.
  std::string head = folder.empty() ? std::string() : get_long_path(folder);
  if (!head.empty() && head.back() != '/') head.push_back('/');
  std::string on_disk = GetLongPathName(p);
  return head + ExtractFileName(on_disk.empty() ? p : on_disk);
}

void empty_window_hook(void*, bool) {}

}  // namespace paint
