// Buttons that open a popup menu.
//
// TPopupButton: a small rounded box with a triangle pointing right; a left
// press opens popup_menu at the button's top-right corner. The owner sets the
// menu and keeps it: the button never frees it.
//
// TSliderPopupButton: offers preset values for a slider. AddValue and
// AddSubmenuValue build its own menu (made on first use and freed with the
// button); choosing an entry sets the bound slider to the entry's value
// (SetValue) and calls its ValueChanged.
#pragma once

#include <memory>
#include <string>

#include "platform/gui/vcl/menus.h"
#include "sgui/win_control2.h"

namespace sgui {

class TKVSlider;

class TPopupButton : public TWinControl2 {
public:
  explicit TPopupButton(TComponent* owner);

  TPopupMenu* popup_menu = nullptr;  // not owned

  void Draw() override;
  void LButtonDown(int x, int y, int keys) override;
};

class TSliderPopupButton : public TPopupButton {
public:
  // A menu entry carrying one value.
  class MenuItem : public TMenuItem {
  public:
    MenuItem(TComponent* owner, double value) : TMenuItem(owner), value(value) {}
    double value;
  };

  explicit TSliderPopupButton(TComponent* owner);

  TKVSlider* slider = nullptr;     // the bound slider, not owned
  TMenuItem* submenu_item = nullptr;  // the one submenu entry, once made

  // Appends an entry with the caption that carries the value.
  void AddValue(const std::string& caption, double value);
  // Appends the entry to the submenu, made on first use as an entry with an
  // empty caption at the end of the menu.
  void AddSubmenuValue(const std::string& caption, double value);

private:
  // The menu this button made, freed with it (popup_menu points to it).
  std::unique_ptr<TPopupMenu> own_menu_;
  void EnsureMenu();
  MenuItem* NewEntry(const std::string& caption, double value);
  void EntryChosen(MenuItem* item);
};

}  // namespace sgui
