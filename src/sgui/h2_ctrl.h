// A row of two controls side by side: the left one takes a share of the width
// (the split ratio), the right one the rest, each with its own top and bottom
// margin; the row is as high as the taller of the two with its margins.
//
// SetLayoutWidth (W), with a = trunc((W - 4) × split_ratio) and H the larger
// of top1 + bottom1 + left height and top2 + bottom2 + right height:
//   left  at (2, top1),     width a - 4,     height H - bottom1 - top1;
//   right at (a + 2, top2), width W - a - 4, height H - bottom2 - top2;
//   the row becomes W × H. A missing control takes no place.
// When a side is a check box whose caption its width would clip, the two
// stand one above the other instead, each W - 4 wide at x = 2: left at
// top1, right at its margined height below, the row as high as both.
#pragma once

#include "sgui/win_control2.h"

namespace sgui {

class TH2Ctrl : public TWinControl2 {
public:
  // Focus on click off: a press on the row goes nowhere.
  explicit TH2Ctrl(TComponent* owner);

  TControl* left = nullptr;   // the row's children, not owned beyond that
  TControl* right = nullptr;
  double split_ratio = 0.5;
  int top1 = 0, bottom1 = 0;  // margins of the left control
  int top2 = 0, bottom2 = 0;  // margins of the right control

  void SetLayoutWidth(int width) override;
};

}  // namespace sgui
