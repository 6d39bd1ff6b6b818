// Every setting of the current brush as one text, and such a text applied back
// to the current brush: what the brush-settings copy and paste commands put on
// and read from the clipboard, the built-in sample brushes, and what a key
// binding stores to switch brushes while its key is held.
//
// The text is the items "b.<key>=<value>" of the brush as a custom brush under
// the prefix "b" (brush_config.h), in key order, joined by "|" and broken into
// lines. A text read back may hold any subset of the items in any order,
// separated by "|" or line breaks; every item it lacks takes the value of a new
// brush.
#pragma once

#include <string>

namespace paint {

class c_brush;

// The current brush as text; empty without one. This form never depends on
// the keyboard: a key binding saves the brush while its key (maybe with Shift)
// is down, and must read it back when the key is let go.
std::string brush_to_text();
// The text the copy command puts on the clipboard: the brush as text, except
// that with Shift down each line is wrapped in double quotes (the second and
// later ones beginning with "|" inside them), so that the lines pasted into
// source text as string literals join into one text. That form is not read
// back.
std::string brush_to_clipboard_text(const c_brush& brush, bool shift_down);
// A new brush read from the text becomes the current brush's settings (tip
// and texture looked up by name, the brush panels told), its name included.
// Nothing without a current brush.
void brush_from_text(const std::string& text);

}  // namespace paint
