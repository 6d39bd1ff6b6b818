#include "platform/core/clock.h"

#include <time.h>

#include "platform/core/test_hooks.h"

std::uint32_t timeGetTime() {
  if (const auto& hook = paint::test_hooks().clock) return hook();
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                     static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);
}
