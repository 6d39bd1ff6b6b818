// The progress window the document readers and writers show through their
// progress service (formats/psd_form.h): a 330 x 100 panel window with a
// label and a bar, gone when the reader is done. A reader's is 24 pixels
// higher for its Cancel button, and the program's other windows take no
// input while it is up; nor do the key presses it gets itself go on to the
// program's keys, as a panel window's do (Esc is its Cancel).
#pragma once

#include <memory>

#include "formats/psd_form.h"

namespace paint {

// A progress service over panel windows, for processes with a GUI.
std::unique_ptr<c_progress_ui> make_progress_ui();

}  // namespace paint
