// One item of the script menu: a function of a script file under
// script/menu/, with the caption path its menu item shows.
#pragma once

#include <string>

namespace paint::kas {

class c_menu_script {
public:
  std::string file_name;  // relative to script/menu/
  std::string function_name;
  std::string caption;  // "/" separates submenus
  std::string module_name;

  // Reads a list line: the file name (letters, digits, "_" and "."), blanks or
  // tabs, the function name (letters, digits and "_"), anything up to "#", and
  // the caption after "#" to the end of the line.
  void parse(const std::string& line);
};

}  // namespace paint::kas
