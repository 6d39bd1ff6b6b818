// The Qt side of menus, shared by menus.cpp and forms.cpp only.
#pragma once

#include "platform/gui/gui_types.h"

class QMenu;
class QMenuBar;
class QWidget;
class TMenuItem;

namespace paint::vcl {

// A QMenu showing the item's sub-items; opening it runs the item's OnClick first.
QMenu* make_qmenu(TMenuItem* item, QWidget* parent);
// A parentless QMenu of the root item's sub-items (a popup menu).
QMenu* make_qmenu_root(TMenuItem* root);
void fill_qmenu(QMenu* menu, TMenuItem* item);
void fill_menu_bar(QMenuBar* bar, TMenuItem* root);
// Runs the OnClick of a chosen item (CM_MENU_CLICK).
void run_menu_click(WPARAM id);

}  // namespace paint::vcl
