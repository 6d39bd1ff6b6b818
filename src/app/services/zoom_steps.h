// The zoom steps: one decimal number per line, ascending by convention; the
// default list 0.125, 0.25, 0.3333, 0.5, 1, 2, 4, 8 is replaced by the lines of
// "config/scale.txt" in the program folder when that file exists. Empty lines
// are skipped; a line that is no number raises the conversion error when a
// look-up reaches it.
//
// The look-ups compare the values × 10000 truncated to integers, so values
// closer than 1/10000 count as equal.
//
// A step of the file beyond a view's zoom range (PicView::min_scale …
// max_scale) is held to it, so that the steps' ends are scales a view takes.
#pragma once

#include <memory>

namespace paint {

class c_string_list;

std::unique_ptr<c_string_list> load_zoom_list();

// The application's list; each answers as for an empty list without one.
// The next step below / above x, or x itself when there is none.
double get_smaller_zoom(double x);
double get_larger_zoom(double x);
// The last / first step; 8 / 0.0625 when there is none.
double get_max_zoom();
double get_min_zoom();

// The same on a given list (null counts as empty).
double smaller_zoom(const c_string_list* list, double x);
double larger_zoom(const c_string_list* list, double x);
double max_zoom(const c_string_list* list);
double min_zoom(const c_string_list* list);

}  // namespace paint
