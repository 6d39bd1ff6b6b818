// What the user interface shows of each brush parameter: its names in both
// languages, the range a control may set, the number shown at the top of that
// range, how the value is written, the colour of its bar, and whether the
// parameter means anything for a given brush.
//
// One table answers every question, the brush panel's own sliders included
// (their captions and shown maxima, where the panel's differ; their ranges are
// the ones the brush engine holds the entries to). Ids the table does not list
// have no name, run from 0 to 256 with 256 shown at the top, one decimal, the
// default bar colour (180,180,255), and always apply.
// The curve texts 201..205 have names and conditions but no range of their
// own (they take the default).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/math/color.h"

namespace paint {

class c_brush;

// The English or the Japanese name; empty for an unlisted id.
std::string get_brush_param_name(int id, bool english);
// The name in the language the user interface shows.
std::string get_brush_param_label(int id);

// The size's maximum follows the maximum brush size setting.
double get_brush_param_min(int id);
double get_brush_param_max(int id);
// The number a control shows when the value is at the maximum.
double get_brush_param_display_max(int id);
// False for the angles 27, 31 and 32, which are shown as whole degrees.
bool brush_param_shows_decimals(int id);

Rgb get_brush_param_bar_color(int id);
// The same colour packed as a Windows colour value (red in the low byte).
std::uint32_t get_brush_param_bar_color_value(int id);

// The brush panel's slider of a parameter, where the panel has one of its
// own: the caption in the user interface's language, the range (the brush
// engine's, brush_param_range; the size's runs from 1 to the maximum brush
// size), the number shown at the top (none: the slider keeps its own) and
// whether it moves in whole steps. False for a parameter whose slider shows
// the values above.
struct c_brush_slider_form {
  std::string caption;
  double min = 0, max = 0;
  std::optional<double> display_max;
  bool whole_steps = false;
};
bool get_brush_slider_form(int id, c_brush_slider_form& out);

// Whether the parameter has an effect on the brush: the texture rows need a
// texture, the rotation angles a rotation mode, the minimum size and opacity
// rows and their curves the matching pressure flag, the border rows the border
// blend mode, and a few rows a non-zero companion entry. Ids without a
// condition always apply; for no brush only those do.
bool is_brush_param_applicable(const c_brush* brush, int id);

}  // namespace paint
