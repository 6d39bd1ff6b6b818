#include "base/files/stale_temps.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/core/debug.h"
#include "platform/core/paths.h"

namespace paint {

namespace {

constexpr std::string_view temp_suffix = ".kvtmp";

}  // namespace

bool is_temp_file_name(std::string_view name) {
  if (name.size() <= temp_suffix.size() || name.substr(name.size() - temp_suffix.size()) != temp_suffix)
    return false;
  // The target's own name: a base and an extension, neither empty.
  const std::string_view target = name.substr(0, name.size() - temp_suffix.size());
  const size_t dot = target.rfind('.');
  return dot != std::string_view::npos && dot > 0 && dot + 1 < target.size();
}

int remove_stale_temps(const std::string& folder, std::chrono::seconds min_age) {
  namespace fs = std::filesystem;
  const fs::path dir(resolve_path(folder.empty() ? std::string(".") : folder));
  std::error_code error;
  std::vector<fs::path> stale;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    if (!is_temp_file_name(it->path().filename().string())) continue;
    std::error_code ignored;
    // symlink_status: a link is no file of ours, whatever it points to.
    if (it->symlink_status(ignored).type() != fs::file_type::regular) continue;
    const fs::file_time_type written = it->last_write_time(ignored);
    if (ignored || now - written < min_age) continue;
    stale.push_back(it->path());
  }
  int removed = 0;
  for (const fs::path& path : stale) {
    std::error_code ignored;
    if (!fs::remove(path, ignored)) continue;
    dputs("stale temporary file removed: " + path.string());
    removed++;
  }
  return removed;
}

}  // namespace paint
