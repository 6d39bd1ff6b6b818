// The user shortcut file "config/key.txt". Its format, reading and writing
// come with the key bindings; until then the catalogue keeps its defaults and
// the file is left as it is.
#include "commands/cmd_info_list.h"

namespace paint {

void c_cmd_info_list::load_user_shortcuts() {}

void c_cmd_info_list::save_user_shortcuts() const {}

}  // namespace paint
