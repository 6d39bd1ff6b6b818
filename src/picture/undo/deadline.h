// Deadlines of idle work on the wrapping millisecond clock.
#pragma once

#include <cstdint>

#include "platform/core/clock.h"

namespace paint {

// Whether the clock has gone past the deadline; correct across the wrap as
// long as the two lie less than 2^31 ms apart.
inline bool clock_passed(uint32_t deadline) {
  return static_cast<int32_t>(timeGetTime() - deadline) > 0;
}

}  // namespace paint
