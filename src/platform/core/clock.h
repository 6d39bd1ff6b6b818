// The millisecond clock.
#pragma once

#include <cstdint>

// Milliseconds of a steady clock, wrapping at 2^32: compare times only by
// unsigned difference (now - then). The test hooks' clock replaces it.
std::uint32_t timeGetTime();

namespace paint {

// The same clock, cheap enough to read at every step of a busy loop (a
// script's line callback; asking the system costs about as much as a step of
// the script): a memory read of a value that a thread of its own refreshes
// every few milliseconds while some c_coarse_clock_use lives, so it lags
// timeGetTime by at most that. Without a use (or before the thread has first
// run) it asks timeGetTime. The test hooks' clock replaces it too.
std::uint32_t coarse_time();

// Keeps coarse_time's thread refreshing for as long as it lives (GUI thread).
class c_coarse_clock_use {
public:
  c_coarse_clock_use();
  ~c_coarse_clock_use();
  c_coarse_clock_use(const c_coarse_clock_use&) = delete;
  c_coarse_clock_use& operator=(const c_coarse_clock_use&) = delete;
};

}  // namespace paint
