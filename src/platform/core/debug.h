// The debug line sink.
//
// Everything the program writes for debugging goes through OutputDebugString.
// By default it is quiet; with the environment variable KV_DEBUG set to anything
// but "" or "0" the text goes to standard error. A test replaces the sink through
// the test hooks (test_hooks.h) or catches the lines with debug_capture.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Sends text as it stands (no line break added).
void OutputDebugString(std::string_view text);

namespace paint {

// Sends text followed by "\n": the program's debug line.
void dputs(std::string_view text);

// Catches every debug line while it lives (on every thread), then puts the sink
// it replaced back. Lines are split at "\n"; text without a final line break is
// kept as the last line.
class debug_capture {
public:
  debug_capture();
  ~debug_capture();
  debug_capture(const debug_capture&) = delete;
  debug_capture& operator=(const debug_capture&) = delete;

  std::vector<std::string> lines() const;
  // Whether some line contains part.
  bool contains(std::string_view part) const;
  void clear();

private:
  void add(std::string_view text);

  mutable std::mutex mutex_;
  std::string text_;
  std::function<void(std::string_view)> saved_sink_;
};

}  // namespace paint
