// The panel contents the side panels' control factory asks for: brush
// parameter controls (2048 + parameter id), the HSV picker, colour list,
// sliders and swatches (3841 to 3845), the layer controls above and below the
// layer list (4098, 4099), the navigator with its zoom and rotation rows (4353
// to 4355), the tool palette (7685) and the tool option panel (7686). Other ids
// make nothing yet.
//
// The program's entry adds one to the services (add_panel_ctrl_maker) once the
// brush manager and the tool state exist.
#pragma once

#include "sgui/panels/ctrl_factory.h"

namespace paint {

class c_services;

class c_panel_ctrls : public c_panel_ctrl_maker {
public:
  TControl* create_control(int id) override;
  std::string brush_param_label(int param) override;
};

void add_panel_ctrl_maker(c_services& services);

}  // namespace paint
