// Clipping one axis of a copy between two rasters.
#pragma once

#include <algorithm>

namespace paint {

// Clips one axis of a copy: destination [d, d + n) inside [0, dlimit), source
// [s, s + n) inside [0, slimit); a negative origin moves the other one. n may
// end up zero or negative, which means nothing to copy.
inline void clip_axis(int& d, int& s, int& n, int dlimit, int slimit) {
  if (d < 0) {
    s -= d;
    n += d;
    d = 0;
  }
  if (s < 0) {
    d -= s;
    n += s;
    s = 0;
  }
  n = std::min({n, dlimit - d, slimit - s});
}

}  // namespace paint
