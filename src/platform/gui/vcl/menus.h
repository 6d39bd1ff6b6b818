// Menus: items in a tree, the form's main menu and popup menus.
//
// An item's OnClick runs when the item is chosen, and also just before its
// submenu opens (a top-level item's when its drop-down opens), so a handler
// can fill the submenu then. The OnClick of a chosen item runs after the menu
// has closed: it is posted, and Popup has returned by then. Popup tracks the
// menu modally: it returns when the menu closes, and no idle runs while a
// menu is open. Captions are shown as set ("&" marks the mnemonic, "-" is a
// separator); a shortcut is display text only.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/vcl/classes.h"

class TMenu;

class EMenuError : public Exception {
  using Exception::Exception;
};

class TMenuItem : public TComponent {
public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& c);
  bool Checked() const { return checked_; }
  void SetChecked(bool c);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool e);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool RadioItem = false;
  // Shown after a tab in the item; keys are dispatched by the program.
  std::string ShortCutText() const { return shortcut_; }
  void SetShortCutText(const std::string& s);
  bool IsLine() const { return caption_ == "-"; }

  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  void Delete(int index);
  void Remove(TMenuItem* item);
  // Frees every sub-item.
  void Clear();
  int Count() const { return int(items_.size()); }
  TMenuItem* Items(int i) const { return items_.at(std::size_t(i)); }
  int IndexOf(const TMenuItem* item) const;
  int MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }
  TMenuItem* Parent() const { return parent_; }

  TNotifyEvent OnClick;
  virtual void Click();

  // Internal: the menu whose tree holds the item.
  TMenu* RootMenu() const;

private:
  friend class TMenu;
  void Changed();
  std::string caption_;
  std::string shortcut_;
  bool checked_ = false, enabled_ = true, visible_ = true;
  std::vector<TMenuItem*> items_;
  TMenuItem* parent_ = nullptr;
  TMenu* menu_ = nullptr;  // set on a menu's root item
};

enum TMenuAutoFlag { maAutomatic, maManual, maParent };

class TMenu : public TComponent {
public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  TMenuItem* Items() const { return items_; }
  // Captions are never changed automatically here; kept for the program's
  // settings.
  TMenuAutoFlag AutoHotkeys = maManual;

  // Internal: an item of the tree changed: its own look, or which sub-items
  // it has.
  virtual void ItemsChanged(TMenuItem* /*item*/) {}

private:
  TMenuItem* items_;
};

class TMainMenu : public TMenu {
public:
  explicit TMainMenu(TComponent* AOwner);
  ~TMainMenu() override;
  // Only the bar's own items and which sub-items they have change the bar:
  // a drop-down reads the items below as it opens.
  void ItemsChanged(TMenuItem* item) override;
};

class TPopupMenu : public TMenu {
public:
  explicit TPopupMenu(TComponent* AOwner);
  // Shows the menu at the screen point and returns when it closes.
  void Popup(int X, int Y);
  TNotifyEvent OnPopup;
  TComponent* PopupComponent = nullptr;
};

// Creates an item with the caption and click handler, appends it to parent
// and returns it.
TMenuItem* add_menu_item(TMenuItem* parent, const std::string& caption, const TNotifyEvent& on_click);
