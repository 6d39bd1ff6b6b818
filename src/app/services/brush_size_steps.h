// The brush-size steps: one decimal number per line, ascending by convention;
// "config/brush_size.txt" in the program folder when it exists, else the 28
// sizes 1.0 … 350.0. Empty lines are skipped; a line that is no number raises
// the conversion error when a look-up reaches it. Sizes closer than 0.001
// count as equal. A size of the file beyond 0.1 … 800 (what a brush can
// take) is held to it.
#pragma once

#include <memory>

namespace paint {

class c_string_list;

std::unique_ptr<c_string_list> load_brush_size_list();

// The application's list (as for an empty list without one): the next size
// below / above x, or x itself when there is none.
double get_smaller_brush_size(double x);
double get_larger_brush_size(double x);

// The same on a given list (null counts as empty).
double smaller_brush_size(const c_string_list* list, double x);
double larger_brush_size(const c_string_list* list, double x);

}  // namespace paint
