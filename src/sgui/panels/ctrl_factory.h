// The one factory that turns a panel entry's control id into a control.
//
// This library makes the group header (7681), the two-control rows of brush
// parameters (2561, 2562, 2570..2574, 2577) and the layer list (4097). Every
// other control (brush parameter controls, colour, navigator, brush lists,
// layer controls, tool box and tool options) belongs to the panel contents,
// which sit above this library: they reach the factory through a
// c_panel_ctrl_maker among the services. Without one, or for an id the maker
// does not make, the factory makes nothing and the panel skips the entry.
//
// Filled in the program by c_panel_ctrls (panels/panel_ctrls.h), added by the
// entry's start-up.
#pragma once

#include <string>

class TControl;

namespace paint {

class c_ctrl_info;

class c_panel_ctrl_maker {
public:
  virtual ~c_panel_ctrl_maker() = default;
  // A new, parentless control for the control id, or null. Brush parameter
  // controls are asked for as 2048 + parameter id.
  virtual TControl* create_control(int /*id*/) { return nullptr; }
  // The brush parameter's name in the language the user interface shows.
  virtual std::string brush_param_label(int /*param*/) { return {}; }
};

// The maker among the services, or null.
c_panel_ctrl_maker* get_panel_ctrl_maker();

// A new control for the entry, parentless, or null. The group header points at
// the entry's group and its panel; the layer list gets height 0.
TControl* create_panel_control(c_ctrl_info& entry);

}  // namespace paint
