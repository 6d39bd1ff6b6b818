// The plug-in's small value types: colours as four floats 0-1 and float
// rectangles, points and sizes.
#pragma once

namespace kvplus {

struct LColor {
  float r = 0, g = 0, b = 0, a = 1;
};

struct LPoint {
  float x = 0, y = 0;
};

struct LSize {
  float width = 0, height = 0;
  bool operator==(const LSize&) const = default;
};

struct LRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const LRect&) const = default;
};

}  // namespace kvplus
