// What containers use to place their children.
#pragma once

class TControl;

namespace sgui {

class TWinControl2;

// Gives any child a width from a parent's layout: the program's own controls
// through SetLayoutWidth (most set their own height there), any other control
// by setting Width.
void set_control_layout_width(TControl* control, int width);

// Stores the item's place in a scroll box's content (its item rectangle) and
// gives the item that width and height. The owner is the scroll box.
void set_scroll_item_rect(TWinControl2* owner, TWinControl2* item, int x, int y, int width, int height);

}  // namespace sgui
