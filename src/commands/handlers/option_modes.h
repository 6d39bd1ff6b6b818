// The process-wide modes the option commands switch, and the sample brushes.
// Neither mode is saved: both start off with every run.
#pragma once

#include <string>

namespace paint {

// How the brush repeats each dab over the canvas: 0 none, 1 "2x2", 2 "4x4",
// 3 "4x4 B". The brush engine holds it (0 without an engine).
int division_mode();
void set_division_mode(int mode);
// The brush stamps instead of stroking; the brush engine holds it.
bool brush_as_stamp();
void set_brush_as_stamp(bool on);

// The margins (left, top, right, bottom; negative crops) that cut a w × h
// canvas down to one division of the mode; all 0 for mode 0.
struct c_margins {
  int left = 0, top = 0, right = 0, bottom = 0;
};
c_margins division_crop_margins(int mode, int width, int height);

// The brush text of sample brush cmd::sample_brush_korvel_pen_4_light or
// cmd::sample_brush_korvel_pen_4; empty for other ids.
std::string sample_brush_text(int id);

}  // namespace paint
