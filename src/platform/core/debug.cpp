/*
 * Passes debug text to the test hooks' sink if one is set, and otherwise to standard error when
 * the environment asks for it. debug_capture works by putting its own sink into that hook and
 * collecting the text under a mutex.
 */
#include "platform/core/debug.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/core/test_hooks.h"

namespace {

bool debug_env_on() {
  // Evaluated once, so a later change of the variable has no effect.
  static const bool on = [] {
    const char* v = std::getenv("KV_DEBUG");
    return v != nullptr && *v != '\0' && std::strcmp(v, "0") != 0;
  }();
  return on;
}

}  // namespace

void OutputDebugString(std::string_view text) {
  auto& sink = paint::test_hooks().debug_sink;
  if (sink) {
    sink(text);
    return;
  }
  if (!debug_env_on() || text.empty()) return;
  // One write call per text keeps lines from different threads whole.
  ssize_t r = ::write(STDERR_FILENO, text.data(), text.size());
  (void)r;
}

namespace paint {

void dputs(std::string_view text) {
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text);
  line.push_back('\n');
  OutputDebugString(line);
}

// The sink holds this object's address. Nested captures must end in reverse order, as each one
// puts back the sink it found.
debug_capture::debug_capture() : saved_sink_(test_hooks().debug_sink) {
  test_hooks().debug_sink = [this](std::string_view text) { add(text); };
}

debug_capture::~debug_capture() {
  test_hooks().debug_sink = std::move(saved_sink_);
}

void debug_capture::add(std::string_view text) {
  std::lock_guard<std::mutex> lock(mutex_);
  text_.append(text);
}

std::vector<std::string> debug_capture::lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  std::size_t start = 0;
  // "a\n\nb" gives "a", "" and "b"; a final line break adds no empty line.
  while (start < text_.size()) {
    std::size_t end = text_.find('\n', start);
    if (end == std::string::npos) end = text_.size();
    out.push_back(text_.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

bool debug_capture::contains(std::string_view part) const {
  for (const std::string& line : lines())
    if (line.find(part) != std::string::npos) return true;
  return false;
}

void debug_capture::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  text_.clear();
}

}  // namespace paint
