// An idle callback the application runs in every idle step (the windows' title
// updaters, the pages' tab refresh). Owners register it with add_idle_handler
// (sgui_host.h) and remove it before it goes.
// Filled in the program by c_update_state_on_idle (panels/builders/layer_object_bases.h)
// and the windows' title updaters (sgui/korvel_paint_form.h, sgui/menu_form.h,
// sgui/pages/kv_pages.h).
#pragma once

namespace paint {

class c_idle_handler {
public:
  virtual ~c_idle_handler() = default;
  // The application runs only handlers of kind 3, every handler of this program.
  int kind = 3;
  // budget: milliseconds left in this step; done: clear it to ask for another
  // step at once.
  virtual void run(int& /*budget*/, bool& /*done*/) {}
};

}  // namespace paint
