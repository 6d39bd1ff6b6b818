// What the application asks of the window manager (the UI manager), which
// keeps the main document windows. The window manager is made by the
// program's entry above the application; it, or an adapter over it, is added
// to the services under this type. Without one, views open with no main
// window around them and the idle step leaves the windows alone.
// Filled in the program by c_ui_mgr_link (entry/ui_links.cpp).
#pragma once

namespace paint {

class c_ui_link {
public:
  virtual ~c_ui_link() = default;
  // Some main document window exists.
  virtual bool has_main_form() = 0;
  // Opens a main document window at the first free index.
  virtual void create_main_form() = 0;
  // The active main window shows its tab bar.
  virtual bool is_tab_bar_visible() = 0;
  // The active main window already shows a view.
  virtual bool main_form_has_view() = 0;
  // The window manager's share of the idle step.
  virtual void idle(int& budget, bool& done) = 0;
};

// The window manager's link among the services, or null.
c_ui_link* get_ui_link();

}  // namespace paint
