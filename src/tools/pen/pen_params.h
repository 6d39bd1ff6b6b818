// The tool parameters the pen driver and the stroke correction read.
#pragma once

namespace paint {

constexpr int kParamTabletCoordinates = 30005;  // bool, on: positions from the tablet
constexpr int kParamTabletRect = 30010;         // bool, off: map onto the rectangle below
constexpr int kParamTabletRectLeft = 30011;     // int, -60000 to 60000, 0 each
constexpr int kParamTabletRectTop = 30012;
constexpr int kParamTabletRectRight = 30013;
constexpr int kParamTabletRectBottom = 30014;
constexpr int kParamCorrectionPullBack = 30612;  // int, 0 to 20, 15

// The parameter's current value from the tool-parameter registry (a bool reads
// as 0 or 1); the table's default while there is no registry.
int pen_param(int id);

}  // namespace paint
