// Doubles become integers by truncation toward zero. Positions and scales can
// come from files, scripts and plug-ins, so the conversion must be defined for
// every input: values beyond the 32-bit range saturate and NaN gives 0. Inside
// the range the result is exactly static_cast<int32_t>.
#pragma once

#include <cstdint>
#include <limits>

namespace paint {

inline int32_t trunc_to_int(double v) {
  if (v != v) return 0;
  // -2^31 is exact in a double; 2^31 - 1 is too, and anything at or above it
  // truncates to the maximum anyway.
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace paint
