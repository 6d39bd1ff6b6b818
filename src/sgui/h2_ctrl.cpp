#include "sgui/h2_ctrl.h"

#include <algorithm>

#include "sgui/widgets/check_box.h"

namespace sgui {

TH2Ctrl::TH2Ctrl(TComponent* owner) : TWinControl2(owner) { focus_on_click = false; }

namespace {

// The width a side must have to show itself whole (0: any width does).
int needed_width(TControl* c) {
  auto* box = dynamic_cast<TKVCheckBox*>(c);
  return box ? box->NeededWidth() : 0;
}

}  // namespace

void TH2Ctrl::SetLayoutWidth(int width) {
  const int a = static_cast<int>((width - 4) * split_ratio);
  const int h1 = left ? top1 + bottom1 + left->Height() : 0;
  const int h2 = right ? top2 + bottom2 + right->Height() : 0;
  if (left && right && (needed_width(left) > a - 4 || needed_width(right) > width - a - 4)) {
    // A caption that its share would clip: the two sides one above the other.
    left->SetBounds(2, top1, width - 4, h1 - bottom1 - top1);
    right->SetBounds(2, h1 + top2, width - 4, h2 - bottom2 - top2);
    SetBounds(Left(), Top(), width, h1 + h2);
    return;
  }
  const int h = std::max(h1, h2);
  if (left) left->SetBounds(2, top1, a - 4, h - bottom1 - top1);
  if (right) right->SetBounds(a + 2, top2, width - a - 4, h - bottom2 - top2);
  SetBounds(Left(), Top(), width, h);
}

}  // namespace sgui
