// What the commands and the main menu ask of the script host, which sits above
// them: the host adds a c_script_link to the services; without it the menu
// scripts are inert and the script menu stays empty.
#pragma once

#include <string>
#include <vector>

namespace paint {

class c_script_link {
public:
  virtual ~c_script_link() = default;
  // Runs menu script index; an index outside the list throws "error".
  virtual void run_menu_script(int index) = 0;
  // The menu scripts' caption paths in list order ("a/b": submenu a, item b).
  virtual std::vector<std::string> menu_script_captions() = 0;
};

// The link among the services, or null.
c_script_link* get_script_link();

}  // namespace paint
