// A plain group header of the panel layouts: a framed strip of a background
// colour with a caption at its top left. It only draws; clicks do nothing.
#pragma once

#include <string>

#include "sgui/graphic_control2.h"

namespace paint {

class s_group : public sgui::TGraphicControl2 {
public:
  explicit s_group(TComponent* owner) : TGraphicControl2(owner) {}

  TColor background = clBtnFace;
  std::string caption;

  // Fills with the background, frames in grey (90, 90, 90) and writes the
  // caption in dark grey (30, 30, 30) at (2, 6).
  void Draw() override;
};

}  // namespace paint
