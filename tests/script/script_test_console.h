// A console that keeps its lines, for the tests that run scripts without the
// console window.
#pragma once

#include <string>
#include <vector>

#include "script/script_host.h"

namespace paint::kas {

class c_recording_console : public c_script_console {
public:
  explicit c_recording_console(std::vector<std::string>& lines) : lines_(lines) {}
  void add_line(const std::string& text) override { lines_.push_back(text); }
  void show() override { ++shown; }
  int shown = 0;

private:
  std::vector<std::string>& lines_;
};

// Makes the recording console at the host's first console line, so puts
// prints from the first run on.
inline n_angel_script::console_maker recording_console_maker(std::vector<std::string>& lines) {
  return [&lines](n_angel_script&) { return std::make_unique<c_recording_console>(lines); };
}

}  // namespace paint::kas
