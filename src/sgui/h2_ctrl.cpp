#include "sgui/h2_ctrl.h"

#include <algorithm>

namespace sgui {

TH2Ctrl::TH2Ctrl(TComponent* owner) : TWinControl2(owner) { focus_on_click = false; }

void TH2Ctrl::SetLayoutWidth(int width) {
  const int a = static_cast<int>((width - 4) * split_ratio);
  const int h1 = left ? top1 + bottom1 + left->Height() : 0;
  const int h2 = right ? top2 + bottom2 + right->Height() : 0;
  const int h = std::max(h1, h2);
  if (left) left->SetBounds(2, top1, a - 4, h - bottom1 - top1);
  if (right) right->SetBounds(a + 2, top2, width - a - 4, h - bottom2 - top2);
  SetBounds(Left(), Top(), width, h);
}

}  // namespace sgui
