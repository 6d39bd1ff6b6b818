// The plain command icon button of the panels' rows: it runs its command when
// released after a press on it, and enables itself each idle step from the
// command's enabled state (all of which the icon button already does).
#pragma once

#include "panels/controls/speed_button.h"

namespace paint {

class TCommandButton : public TKVSpeedButton {
public:
  using TKVSpeedButton::TKVSpeedButton;
};

}  // namespace paint
