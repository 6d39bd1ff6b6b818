// Whole-program tests: the program runs as a new user starts it, with a
// scenario posted once its windows exist.
#pragma once

#include <functional>
#include <utility>

#include "app/paint_app.h"
#include "canvas/canvas_window.h"
#include "canvas/view_handle.h"
#include "entry/program.h"
#include "platform/core/command_line.h"
#include "platform/gui/vcl/forms.h"
#include "sgui/app_message.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/sgui_host.h"
#include "sgui/ui_mgr.h"

namespace kvtest {

// The test binary's own arguments (the test framework's options) are no
// names of files for the program to open: every program run of a test starts
// with none, as a user starts it from its icon, unless the test gives some
// (and gives this back after).
inline const bool program_arguments_cleared = [] {
  static const char* const args[] = {"kv7"};
  paint::set_command_line(1, args);
  return true;
}();

// A deferred action: posted with post_app_message, it runs a function when
// the program's idle step reaches it.
class c_run : public paint::c_app_message {
public:
  explicit c_run(std::function<void()> fn) : fn_(std::move(fn)) {}
  void run() override { fn_(); }

private:
  std::function<void()> fn_;
};

// The class library's application object lives for the process and keeps the
// Terminated flag and the quit message of the last run: each run starts
// without them.
inline void reset_program_loop() {
  if (::Application) ::Application->Terminated = false;
  ::MSG left;
  while (::PeekMessageA(&left, nullptr, 0, 0, PM_REMOVE)) {
  }
}

// Runs the program with hooks; scenario runs once the windows exist and the
// run ends by closing the active main window. Returns the program's exit code.
inline int run_program_with(paint::c_app_start hooks, std::function<void()> scenario) {
  reset_program_loop();
  hooks.create_ui_mgr = [make = hooks.create_ui_mgr, scenario] {
    make();
    paint::post_app_message(new c_run([scenario] {
      scenario();
      if (sgui::TKorvelPaintForm* w = paint::get_active_main_form()) w->Close();
    }));
  };
  return paint::run_program(hooks);
}

// Lets the program handle what the last input or command posted: a few
// rounds, as posted messages may post more.
inline void pump() {
  for (int k = 0; k < 5; ++k) ::Application->ProcessMessages();
}

// The active view's canvas view and its window, or null without one.
inline paint::CanvasView* active_canvas_view() {
  paint::c_paint_app* app = paint::get_app();
  return app ? paint::get_canvas_view(app->active_view) : nullptr;
}
inline paint::TCUI* active_canvas_window() {
  paint::c_paint_app* app = paint::get_app();
  return app && app->active_view ? app->active_view->get_window() : nullptr;
}
inline HWND active_canvas_handle() {
  paint::TCUI* w = active_canvas_window();
  return w ? w->Handle() : nullptr;
}

}  // namespace kvtest
