// The fold bar between sections of a panel: a click opens or closes the
// section below it (the owner's handler does the showing and hiding).
#pragma once

#include <functional>

#include "sgui/graphic_control2.h"

namespace paint {

class TKVSeparator : public sgui::TGraphicControl2 {
public:
  explicit TKVSeparator(TComponent* owner) : TGraphicControl2(owner) {}

  std::function<void(TKVSeparator*)> on_change;  // called after each click
  bool open = true;

  // Open: grey 105 from y 4 to height - 6; closed: grey 142 to height - 4.
  void Draw() override;
  void LButtonDown(int x, int y, int keys) override;
};

}  // namespace paint
