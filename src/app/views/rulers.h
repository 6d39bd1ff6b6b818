// The stored-ruler side of the canvas rulers: switching a picture's rulers on
// and off, and the one-line text a ruler is kept as in the ruler panel.
//
// Ruler text: the decimal kind, then for kinds 1 and 2 the points A and B
// (Ax, Ay, Bx, By), for kinds 3 and 9 the point A, each value preceded by a
// comma and written as the integer of coordinate × 10 truncated toward zero:
// the line from (10.55, 20) to (30, 40.26) is "1,105,200,300,402".
#pragma once

#include <string>

namespace paint {

class CPicture;
class PicView;

// The current ruler kind: tool parameter 30501 (0 rulers off, 1 line,
// 2 parallel lines, 3 concentrated lines, 4 circle, 9 concentric circles).
int current_ruler_kind();

// Flips the picture's rulers, gives the brush engine the current kind, sends
// "ruler_on" or "ruler_off" to the picture's listeners and tells the
// application listeners that the rulers changed. Nothing for null.
void toggle_rulers(CPicture* picture);

// The view's ruler as text (the current kind's points); "" for a null view,
// a view that is no canvas view, or a kind without a text form.
std::string ruler_to_text(PicView* view);

// Applies a ruler text to the view: switches the rulers on, makes its kind
// current and sets the view's points and the brush engine's line; a line or
// parallel ruler's line shows at once, and the last ruler's line is gone from
// the screen at once whatever the text holds. A text too short for its kind
// writes "error" to the debug log and changes only the switch and the kind.
// Nothing for a null view or one without a picture.
void apply_ruler_text(PicView* view, const std::string& text);

}  // namespace paint
