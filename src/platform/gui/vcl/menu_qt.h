// The Qt side of menus, shared by menus.cpp and forms.cpp only.
#pragma once

#include <vector>

#include "platform/gui/gui_types.h"

class QMenu;
class QWidget;
class TMenuItem;

namespace paint::vcl {

// A QMenu showing the item's sub-items; opening it runs the item's OnClick first.
QMenu* make_qmenu(TMenuItem* item, QWidget* parent);
// A parentless QMenu of the root item's sub-items (a popup menu).
QMenu* make_qmenu_root(TMenuItem* root);
void fill_qmenu(QMenu* menu, TMenuItem* item);
// The drop-downs of a menu bar, one per visible top-level item, in order,
// made as children of parent (the window); their menu actions go in the bar.
std::vector<QMenu*> make_menu_bar_menus(TMenuItem* root, QWidget* parent);
// True while the OnClick of an item whose drop-down is opening runs.
bool menu_opening();
// Runs the OnClick of a chosen item (CM_MENU_CLICK).
void run_menu_click(WPARAM id);

}  // namespace paint::vcl
