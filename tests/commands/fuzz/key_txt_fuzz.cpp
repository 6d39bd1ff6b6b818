// libFuzzer entry for the user shortcut file (config/key.txt): every line of
// any input goes to the catalogue's line parser, which must take it or skip it
// without touching memory it does not own (`make fuzz`).
#include <cstddef>
#include <cstdint>
#include <string>

#include "commands/cmd_info_list.h"
#include "platform/core/test_hooks.h"

using namespace paint;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A program folder without a config folder: the catalogue reads no file and
  // its write at the end fails quietly.
  test_hooks().program_folder = "/nonexistent-kv7-fuzz";
  c_cmd_info_list list;
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i)
    if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
      list.parse_user_line(text.substr(start, i - start));
      start = i + 1;
    }
  for (const auto& e : list.entries) (void)c_cmd_info_list::user_line(*e);
  return 0;
}
