// The HSV colour picker as panels place it: a holder around one of the two
// picker styles (setting 30306: 1 the hue ring and triangle with a margin of
// 5, 0 the square above the hue bar with no margin), which the option command
// can switch at run time for every holder alive (toggle_hsv_control_style).
#pragma once

#include "app/services/color_mgr.h"
#include "panels/color/hsv_square.h"

namespace paint {

class THSVControl : public sgui::TWinControl2, public c_hsv_holder {
public:
  // The picker of the style setting; joins the colour manager's holders.
  explicit THSVControl(TComponent* owner);
  ~THSVControl() override;

  // The inner picker fills the holder less the margin; the size is
  // remembered for RebuildControl.
  void Resized() override;
  // The picker sized for the width (the ring less the margins, the square
  // less its own 10 more), the holder fitted around it.
  void SetLayoutWidth(int width) override;
  // Replaces the picker by one of the style, sized to fit the holder's last
  // laid-out size.
  void RebuildControl(int style) override;
  void Draw() override {}

  THSVControlBase* inner = nullptr;  // owned as a child
  int last_width = 0, last_height = 0;
  int margin = 0;

private:
  int style_ = 1;
};

}  // namespace paint
