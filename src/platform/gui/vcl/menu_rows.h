// A form's menu bar, shared by forms.cpp only. Like a window's menu bar on
// the system the program was made for, it wraps: the top-level items fill
// rows of the client width, each row taking the next items while they fit
// whole (at least one), and the client area shrinks by the rows below the
// first. Each row is a QMenuBar of its own, so none ever hides items behind
// an extension button.
//
// The keyboard works the bar as the system's menu bar: the window's default
// handling of the key messages selects it (menu_bar_key), and then it is in
// keyboard mode: a menu highlighted, the keyboard with the bar. Left and Right
// go through the menus of all rows in order, wrapping from the last to the
// first and back, both in keyboard mode and in an open drop-down; Down or
// Enter opens the highlighted menu with its first item chosen, an access key
// the menu of that key; Esc, Alt or F10 end the mode, as a chosen item and a
// click elsewhere do, and the keyboard goes back where it was. The keys the
// bar does not use in keyboard mode go to no window. In a drop-down Up and
// Down move, Right and Left go into and out of submenus, Enter or an item's
// access key chooses, and Esc closes it, back to keyboard mode. Alt never
// selects the bar by itself: Alt is the program's.
#pragma once

#include <vector>

class QMenu;
class QWidget;
class TForm;

namespace paint::vcl {

// Puts the drop-downs (children of the form's window, in order) into rows of
// the width, replacing the menus the form had. A width of 0 (a form not laid
// out yet) keeps them in one row.
void set_menu_rows(const TForm* form, QWidget* window, const std::vector<QMenu*>& menus, int width);
// WM_SYSCOMMAND SC_KEYMENU: ch 0 highlights the bar's first menu in keyboard
// mode; an access key's character (any case) opens the first menu with that
// key, with its first item chosen, and leaves the bar in keyboard mode. A
// character no menu has, or a space (the window menu), does nothing.
void menu_bar_key(const TForm* form, int ch);
// The height of all rows, laid out again first when the width changed and the
// window is given; 0 for a form without a menu.
int menu_rows_height(const TForm* form, QWidget* window, int width);
void drop_menu_rows(const TForm* form);
// True while a drop-down of the form's bar is opening or open: a new bar
// would take away the menu under the user's pointer, so the change waits and
// the form's MenuChanged runs again once the drop-down has closed.
bool defer_menu_change(const TForm* form);

}  // namespace paint::vcl
