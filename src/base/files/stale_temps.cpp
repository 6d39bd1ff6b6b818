#include "base/files/stale_temps.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/core/debug.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "platform/core/sysinfo.h"

namespace paint {

namespace {

constexpr std::string_view temp_suffix = ".kvtmp";

// A temporary name taken apart: its target and its tag's process id (empty
// for an untagged name); an empty target for a name that is none.
struct temp_name {
  std::string_view target;
  std::string_view process;
};

temp_name parse_temp_name(std::string_view name) {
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
    return {rest.substr(0, dot), tag.substr(0, dash)};
  // An untagged name: the target itself, a base and an extension, neither empty.
  return {rest, {}};
}

}  // namespace

std::string_view temp_file_target(std::string_view name) { return parse_temp_name(name).target; }

bool is_temp_file_name(std::string_view name) { return !temp_file_target(name).empty(); }

std::uint32_t temp_file_process(std::string_view name) {
  const temp_name parts = parse_temp_name(name);
  if (parts.target.empty()) return 0;
  std::uint64_t id = 0;
  for (char c : parts.process) {
    id = id * 10 + std::uint64_t(c - '0');
    if (id > 0xFFFFFFFFu) return 0;  // no process has such an id
  }
  return std::uint32_t(id);
}

namespace {

// Whether nothing will ever finish the temporary file: nothing has written
// to it for min_age, or for a minute while no process here holds its tag's
// id. A file written in the future (a clock of another machine) is fresh.
bool is_stale(const std::filesystem::directory_entry& entry, std::chrono::seconds min_age) {
  std::error_code error;
  const auto written = entry.last_write_time(error);
  if (error) return false;
  const auto unwritten = std::filesystem::file_time_type::clock::now() - written;
  const std::uint32_t process = temp_file_process(entry.path().filename().string());
  const bool gone = process != 0 && !process_exists(process);
  return unwritten >= (gone ? std::min<std::chrono::seconds>(min_age, gone_process_temp_age) : min_age);
}

}  // namespace

int remove_stale_temps(const std::string& folder, std::chrono::seconds min_age) {
  namespace fs = std::filesystem;
  const fs::path dir(resolve_path(folder.empty() ? std::string(".") : folder));
  std::error_code error;
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    if (!is_temp_file_name(it->path().filename().string())) continue;
    std::error_code ignored;
    // symlink_status: a link is no file of ours, whatever it points to.
    if (it->symlink_status(ignored).type() != fs::file_type::regular) continue;
    if (is_stale(*it, min_age)) stale.push_back(it->path());
  }
  int removed = 0;
  for (const fs::path& path : stale) {
    // Unlinked: the name goes, never what a link that took it meanwhile
    // points to, and never a folder.
    if (!DeleteFile(path.string())) continue;
    dputs("stale temporary file removed: " + path.string());
    removed++;
  }
  return removed;
}

}  // namespace paint
