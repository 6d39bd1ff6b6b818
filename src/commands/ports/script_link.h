// What the commands ask of the script host, which sits above them: the host
// adds a c_script_link to the services; without it the menu-script commands
// are inert. (The main menu gets the menu scripts' captions from the
// program's entry, main_menu.h's c_menu_sources.)
// Filled in the program by c_host_script_link (script/script_host.cpp).
#pragma once

namespace paint {

class c_script_link {
public:
  virtual ~c_script_link() = default;
  // Runs menu script index; an index outside the list throws "error".
  virtual void run_menu_script(int index) = 0;
};

// The link among the services, or null.
c_script_link* get_script_link();

}  // namespace paint
