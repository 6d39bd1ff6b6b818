/*
 * Hands children their widths and scroll positions, picking the width call by the child's runtime
 * type.
 */
#include "sgui/layout.h"

#include "sgui/graphic_control2.h"
#include "sgui/win_control2.h"

namespace sgui {

void set_control_layout_width(TControl* control, int width) {
  if (!control) return;
  if (auto* w = dynamic_cast<TWinControl2*>(control))
    w->SetLayoutWidth(width);
  else if (auto* g = dynamic_cast<TGraphicControl2*>(control))
    g->SetLayoutWidth(width);
  else
    control->SetWidth(width);
}

void set_scroll_item_rect(TWinControl2*, TWinControl2* item, int x, int y, int width, int height) {
  if (!item) return;
  item->item_x = x;
  item->item_y = y;
  item->item_width = width;
  item->item_height = height;
  // Left and Top are passed back unchanged, so only the size changes here; the wanted position is
  // just recorded in item_x and item_y.
  item->SetBounds(item->Left(), item->Top(), width, height);
}

}  // namespace sgui
