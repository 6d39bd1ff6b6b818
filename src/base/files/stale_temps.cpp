#include "base/files/stale_temps.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/core/debug.h"
#include "platform/core/paths.h"

namespace paint {

namespace {

constexpr std::string_view temp_suffix = ".kvtmp";

}  // namespace

std::string_view temp_file_target(std::string_view name) {
  if (name.size() <= temp_suffix.size() || name.substr(name.size() - temp_suffix.size()) != temp_suffix) return {};
  const std::string_view rest = name.substr(0, name.size() - temp_suffix.size());
  const size_t dot = rest.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size()) return {};
  // A tag: digits, "-", digits.
  const std::string_view tag = rest.substr(dot + 1);
  const size_t dash = tag.find('-');
  auto digits = [](std::string_view t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (dash != std::string_view::npos && digits(tag.substr(0, dash)) && digits(tag.substr(dash + 1)))
    return rest.substr(0, dot);
  // An untagged name: the target itself, a base and an extension, neither empty.
  return rest;
}

bool is_temp_file_name(std::string_view name) { return !temp_file_target(name).empty(); }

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
