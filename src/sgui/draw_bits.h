// Small glyphs drawn pixel by pixel: a tick, a marker. A row is a text of
// cells from left to right: "1" sets a black pixel, "2" a white one, any other
// character leaves the pixel as it is.
#pragma once

#include <string_view>

class TCanvas;

namespace sgui {

// The tick of a check box, eight rows of eight cells (the check boxes and the
// layout page's rows draw the same one).
inline constexpr const char* kTick[8] = {"00000000", "00000011", "00000111", "01001110",
                                         "11111100", "01111000", "00110000", "00000000"};

// One row at (x, y) in the enabled colours.
void draw_bit_row(TCanvas* canvas, int x, int y, std::string_view row);
// The same, with the "1" cells in 0x808080 when the control is disabled.
void draw_bit_row_state(TCanvas* canvas, int x, int y, std::string_view row, bool enabled);

}  // namespace sgui
