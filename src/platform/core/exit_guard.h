// Ending the process while the program runs.
//
// A library may call exit() while the program's windows, application object
// and services are alive: the window system's does when its display
// connection breaks (the X server went away). exit() then runs the static
// objects' destructors, the program's own before the libraries', and the
// class library's application object, which goes with the libraries, would
// take the main form down last, whose destruction deletes the application
// object and so runs code whose static objects are already gone, while
// worker threads still run. Nothing of that can be taken down in order then.
//
// While a c_exit_guard lives, an exit() ends the process at once instead:
// the C streams are flushed and the status is kept, but no destructor runs.
// The settings are not written, as when the process is killed (each
// settings file is written whole or not at all, so none is damaged), and a
// save that was writing leaves its temporary file for a later sweep.
#pragma once

namespace paint {

class c_exit_guard {
public:
  c_exit_guard();
  ~c_exit_guard();
  c_exit_guard(const c_exit_guard&) = delete;
  c_exit_guard& operator=(const c_exit_guard&) = delete;
};

}  // namespace paint
