// Who fills a window's main menu. The menu and its commands sit above the
// window framework; the application adds the maker to the services at
// start-up. Without it (tests, start-up) a window gets no menu.
// Filled in the program by c_korvel_menu_maker (commands/main_menu.cpp), added by
// the entry's start-up.
#pragma once

class TForm;

namespace paint {

class c_main_menu_maker {
public:
  virtual ~c_main_menu_maker() = default;
  // Gives the form a main menu with the program's menus; window 0 (and the
  // menu window) gets the full menu.
  virtual void create_menu(TForm* form, int window_index) = 0;
};

// The maker among the services, or null.
c_main_menu_maker* get_main_menu_maker();

}  // namespace paint
