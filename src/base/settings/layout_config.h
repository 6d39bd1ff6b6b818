// The layout settings ("config/layout.cfg") as a process-wide service: where
// windows, panels and dialogs stand and what they show. The settings owner
// loads the file at start-up, adds the store to the services and writes it back
// at exit; the windows read and write their keys in it while the program runs.
#pragma once

#include "base/settings/config_file.h"

namespace paint {

class c_layout_config : public c_config_file {
public:
  using c_config_file::c_config_file;
};

// The layout settings store, or null while there is none.
c_layout_config* get_layout_config_file();

}  // namespace paint
