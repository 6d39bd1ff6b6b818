/*
 * Keeps the arguments in one list, filled by set_command_line or, failing that, by the first
 * reader that needs it. args hands out a reference that is used after its lock is gone, so the
 * list has to be set before readers start.
 */
#include "platform/core/command_line.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "platform/core/paths.h"

namespace {

std::mutex g_mutex;
std::vector<std::string> g_args;
bool g_set = false;

const std::vector<std::string>& args() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_set) {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    while (start < all.size()) {
      // Each argument ends in a NUL, so "p\0a\0\0" gives "p", "a" and an empty third argument.
      std::size_t end = all.find('\0', start);
      if (end == std::string::npos) end = all.size();
      g_args.push_back(all.substr(start, end - start));
      start = end + 1;
    }
    g_set = true;
  }
  return g_args;
}

}  // namespace

int ParamCount() {
  const auto& a = args();
  // Element 0 is the program name and is not counted; an empty list gives 0, not -1.
  return a.empty() ? 0 : static_cast<int>(a.size()) - 1;
}

AnsiString ParamStr(int index) {
  if (index == 0) return paint::module_file_name();
  const auto& a = args();
  if (index < 0 || static_cast<std::size_t>(index) >= a.size()) return AnsiString();
  return a[static_cast<std::size_t>(index)];
}

namespace paint {

void set_command_line(int argc, const char* const* argv) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_args.clear();
  for (int i = 0; i < argc; ++i) g_args.emplace_back(argv[i] ? argv[i] : "");
  g_set = true;
}

}  // namespace paint
